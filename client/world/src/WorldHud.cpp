/*
 * Copies the character's gold and crystal counts into two text labels on every Update; without a
 * character the labels keep their last text.
 */
#include "client/world/WorldHud.h"

#include <string>

#include "client/core/MainController.h"
#include "engine/core/Registry.h"

namespace velmora {
namespace {

void SetText(const engine::Ref<engine::ui::Text>& label, const std::string& text) {
  // Assigns only when the text differs, so unchanged counts cause no write; a missing label is
  // skipped.
  if (engine::ui::Text* t = label.get(); t && t->text != text) t->text = text;
}

}  // namespace

void WorldHud::Reflect(engine::TypeBuilder& t) {
  t.Field("Gold", &WorldHud::Gold).Field("Crystals", &WorldHud::Crystals);
}

void WorldHud::Update() {
  const auto& hero = MainController::character;
  if (!hero) return;
  SetText(Gold, std::to_string(hero->goldCount));
  SetText(Crystals, std::to_string(hero->crystals));
}

}  // namespace velmora
