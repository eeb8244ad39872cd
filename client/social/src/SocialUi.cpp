/*
 * Helpers with which the social screens write labels, show objects and fill lists. Those taking a
 * reference accept an unset one: writes do nothing, and queries return false, 0 or null. SetText
 * and Show compare first and write only a change.
 */
#include "client/social/SocialUi.h"

#include <array>

#include "engine/core/Instantiate.h"
#include "engine/ui/RichText.h"

namespace velmora::social {

void SetText(const engine::Ref<engine::ui::Text>& label, const std::string& text) {
  if (engine::ui::Text* t = label.get(); t && t->text != text) t->text = text;
}

// Escapes the whole text, so markup typed into a player's name appears as plain characters instead
// of styling the label.
void SetPlayerText(const engine::Ref<engine::ui::Text>& label, std::string_view text) {
  SetText(label, engine::ui::EscapeMarkup(text));
}

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.get(); o && o->activeSelf() != shown) o->SetActive(shown);
}

bool Shown(const engine::Ref<engine::GameObject>& object) {
  const engine::GameObject* o = object.get();
  return o != nullptr && o->activeSelf();
}

void ClearChildren(const engine::Ref<engine::GameObject>& container) {
  engine::GameObject* c = container.get();
  if (c == nullptr) return;
  // Children already being destroyed are skipped here and in ChildCount, so a list counts as empty
  // right after it is cleared.
  for (engine::GameObject* child : c->childObjects())
    if (child != nullptr && !child->isDestroying()) engine::Object::Destroy(*child);
}

int ChildCount(const engine::Ref<engine::GameObject>& container) {
  const engine::GameObject* c = container.get();
  if (c == nullptr) return 0;
  int n = 0;
  for (const engine::GameObject* child : c->childObjects())
    if (child != nullptr && !child->isDestroying()) ++n;
  return n;
}

engine::GameObject* NewEntry(const engine::Ref<engine::GameObject>& entryTemplate,
                             const engine::Ref<engine::GameObject>& container) {
  const engine::GameObject* t = entryTemplate.get();
  engine::GameObject* parent = container.get();
  if (t == nullptr || parent == nullptr) return nullptr;
  engine::GameObject& entry = engine::Instantiate(*t, &parent->transform());
  // Scale and position are set after parenting, so the entry does not keep the template's own;
  // activating it lets the template itself stay hidden.
  entry.transform().SetLocalScale({1, 1, 0});
  entry.transform().SetLocalPosition({0, 0, 0});
  entry.SetActive(true);
  return &entry;
}

std::string ClassName(int branch) {
  static const std::array<const char*, 9> names = {"",          "Knight",      "Warrior",
                                                   "Rogue",     "Archer",      "Gladiator",
                                                   "Fire Mage", "Necromancer", "Frost Mage"};
  // Indexes 0 to 8 are valid: 4 gives "Archer", while -1 and 9 give an empty text instead of
  // reading outside the array.
  return branch >= 0 && branch < static_cast<int>(names.size()) ? names[branch] : "";
}

}  // namespace velmora::social
