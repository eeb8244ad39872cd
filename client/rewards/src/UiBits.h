#pragma once
// Null-safe helpers for the rewards screens' scene references.
#include <string>

#include "client/state/GameState.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora::rewards {

inline void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.get()) o->SetActive(shown);
}
inline bool Shown(const engine::Ref<engine::GameObject>& object) {
  const engine::GameObject* o = object.get();
  return o != nullptr && o->activeSelf();
}
inline void SetText(const engine::Ref<engine::ui::Text>& text, const std::string& value) {
  if (engine::ui::Text* t = text.get()) t->text = value;
}
// The text of the first Text in the object's children.
inline void SetChildText(const engine::Ref<engine::GameObject>& object, const std::string& value) {
  if (engine::GameObject* o = object.get())
    if (auto* t = o->GetComponentInChildren<engine::ui::Text>(true)) t->text = value;
}
// The picture of an item (by its template) or a consumable (by its icon) from the item bundle,
// on the holder's child "Icon" or else on the holder itself; the scene's picture stays while the
// bundle has none.
inline void ShowPicture(engine::GameObject* holder, const std::string& id) {
  if (holder == nullptr) return;
  engine::ui::Image* image = nullptr;
  engine::Transform& t = holder->transform();
  for (int i = 0; i < t.childCount() && image == nullptr; ++i)
    if (engine::Transform* child = t.GetChild(i); child && child->gameObject().name() == "Icon")
      image = child->gameObject().GetComponent<engine::ui::Image>();
  if (image == nullptr) image = holder->GetComponent<engine::ui::Image>();
  if (image == nullptr) return;
  // Ids are decimal numbers, so they always name a file of the bundle's own folder.
  const auto& bundle = state::AssetsStorage::items;
  if (!bundle) return;
  if (engine::SpriteRef sprite = bundle->LoadSprite(id)) image->sprite = sprite;
}
inline std::string ItemPictureId(const Item& item) {
  return std::to_string(item.base_item_id != 0 ? item.base_item_id : item.id);
}

inline void DestroyChildren(engine::GameObject* parent) {
  if (parent == nullptr) return;
  engine::Transform& t = parent->transform();
  for (int i = 0; i < t.childCount(); ++i)
    if (engine::Transform* child = t.GetChild(i)) engine::Object::Destroy(&child->gameObject());
}

}  // namespace velmora::rewards
