#pragma once
// Null-safe helpers for the rewards screens' scene references.
#include <string>

#include "client/inventory/DropItem.h"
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
inline void SetChildText(engine::GameObject* o, const std::string& value) {
  if (o != nullptr)
    if (auto* t = o->GetComponentInChildren<engine::ui::Text>(true)) t->text = value;
}
inline void SetChildText(const engine::Ref<engine::GameObject>& object, const std::string& value) {
  SetChildText(object.get(), value);
}
// The item and consumable tiles of the inventory: an item tile shows the item's picture and opens
// the item window when tapped; a consumable tile its icon, amount and description. Nothing when
// the object has no such tile.
inline void ShowItem(engine::GameObject* holder, const Ptr<Item>& item) {
  if (holder == nullptr || !item) return;
  if (auto* tile = holder->GetComponent<DropItem>()) tile->SetupItem(item);
}
inline void ShowConsumable(engine::GameObject* holder, const Ptr<ConsumablesBase>& consumable,
                           int amount) {
  if (holder == nullptr || !consumable) return;
  if (auto* tile = holder->GetComponent<DropConsumables>()) tile->SetUp(consumable, amount);
}

inline void DestroyChildren(engine::GameObject* parent) {
  if (parent == nullptr) return;
  engine::Transform& t = parent->transform();
  for (int i = 0; i < t.childCount(); ++i)
    if (engine::Transform* child = t.GetChild(i)) engine::Object::Destroy(&child->gameObject());
}

}  // namespace velmora::rewards
