/*
 * Shows a drop tile's picture and toggles the item details window when the tile is clicked.
 * SetupItem stores the record, picks the sprite and caches a window if the screen has one; a click
 * then goes through OpenInfoWindow and Window, which has a copy made only when none was found.
 * DropConsumables is a separate tile that fills its icon, count and tooltip directly and opens no
 * window.
 */
#include "client/inventory/DropItem.h"

#include <exception>

#include "client/inventory/ItemInfoWindow.h"
#include "client/presentation/AssetsStorage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"

namespace velmora {

void DropItem::SetItemSprite(const std::string& spriteId) {
  if (!itemSprite) itemSprite = GetComponent<engine::ui::Image>();
  if (engine::ui::Image* picture = itemSprite.get())
    picture->sprite = AssetsStorage::GetItemSprite(spriteId);
}

void DropItem::SetupItem(const Ptr<Item>& setupItem) {
  item = setupItem;
  // A null record is stored, but the old picture stays; OpenInfoWindow then stops before it shows
  // anything.
  if (!item) return;
  // An owned item (a battle's spoils) is pictured by its template, an offer or a drop by its id.
  SetItemSprite(std::to_string(item->base_item_id != 0 ? item->base_item_id : item->id));
  if (!ItemInfoWindow)
    if (auto* window = engine::GameObject::FindObjectOfType<velmora::ItemInfoWindow>(true))
      ItemInfoWindow = &window->gameObject();
}

// Tries the cached reference, then a search of the scene, then MakeWindow. The result is null if
// making failed or the holder lacks the component, so callers must check it.
velmora::ItemInfoWindow* DropItem::Window() {
  if (!ItemInfoWindow)
    if (auto* window = engine::GameObject::FindObjectOfType<velmora::ItemInfoWindow>(true))
      ItemInfoWindow = &window->gameObject();
  if (!ItemInfoWindow) ItemInfoWindow = MakeWindow();
  engine::GameObject* holder = ItemInfoWindow.get();
  return holder ? holder->GetComponent<velmora::ItemInfoWindow>() : nullptr;
}

engine::GameObject* DropItem::MakeWindow() {
  // A screen without its own item window (mail, rewards) gets a copy of the shared one on the
  // tile's canvas.
  engine::Transform* root = &transform();
  while (root->parent()) root = root->parent();
  // A failed instantiation becomes null here, so a click ends in a log line rather than an
  // exception leaving the handler.
  try {
    engine::GameObject& window = engine::InstantiatePrefab("ItemInfoWindow", root);
    // Hidden until there is something to show: OpenInfoWindow gets the window before it checks the
    // item and may still return.
    window.SetActive(false);
    return &window;
  } catch (const std::exception& e) {
    engine::log::Error("The item window cannot be made: {}", e.what());
    return nullptr;
  }
}

void DropItem::OpenInfoWindow() {
  velmora::ItemInfoWindow* window = Window();
  if (!window) {
    engine::log::Error("This screen has no item window; the drop's details cannot be shown.");
    return;
  }
  if (!item) return;
  engine::GameObject& holder = window->gameObject();
  // A second click on the item already shown closes the window; a click on another item refills
  // the open one.
  if (holder.activeSelf() && window->item == item) {
    holder.SetActive(false);
    return;
  }
  engine::ui::Image* picture = itemSprite ? itemSprite.get() : GetComponent<engine::ui::Image>();
  holder.SetActive(true);
  window->SetItemInfo(item, picture ? picture->sprite : engine::SpriteRef{});
}

void DropItem::OnPointerClick(engine::ui::PointerEventData&) {
  OpenInfoWindow();
}

void DropItem::Reflect(engine::TypeBuilder& t) {
  t.Field("itemSprite", &DropItem::itemSprite)
      .Field("ItemInfoWindow", &DropItem::ItemInfoWindow)
      .Field("DropChanse", &DropItem::DropChanse);
  t.Method("OpenInfoWindow", &DropItem::OpenInfoWindow);
}

void DropConsumables::SetUp(const Ptr<ConsumablesItems>& consumables) {
  Consumables = consumables;
  if (!consumables) return;
  SetUp(consumables->consumablesBase, consumables->count);
}

// Leaves the Consumables field alone; only the other overload sets it.
void DropConsumables::SetUp(const Ptr<ConsumablesBase>& consumables, int amount) {
  if (!consumables) return;
  if (!Icon) Icon = GetComponent<engine::ui::Image>();
  if (engine::ui::Image* icon = Icon.get())
    icon->sprite = AssetsStorage::GetItemSprite(std::to_string(consumables->iconId));
  if (engine::ui::Text* count = Count.get()) count->text = std::to_string(amount);
  if (engine::ui::Text* tip = Tooltip.get()) tip->text = consumables->description.value_or("");
}

void DropConsumables::Reflect(engine::TypeBuilder& t) {
  t.Field("Tooltip", &DropConsumables::Tooltip)
      .Field("Icon", &DropConsumables::Icon)
      .Field("Count", &DropConsumables::Count)
      .Field("DropChanse", &DropConsumables::DropChanse);
}

}  // namespace velmora
