#pragma once
// Tiles of what was won or can be won: DropItem shows one item (a tap opens the item window with
// it), DropConsumables one consumable with its count and description. The battle result, the
// location drop list, mail and the reward screens make them from their templates. Main thread
// only.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora {

class ItemInfoWindow;

class DropItem : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  Ptr<Item> item;
  engine::Ref<engine::ui::Image> itemSprite;       // the tile's own picture when unset
  engine::Ref<engine::GameObject> ItemInfoWindow;  // holds the window's component
  engine::Ref<engine::ui::Text> DropChanse;        // chance label, may be absent

  void SetItemSprite(const std::string& spriteId);
  // Sets the item and its picture (by its template: base_item_id, or the id when that is 0);
  // without a window set, the first item window of the screen is used.
  void SetupItem(const Ptr<Item>& setupItem);
  // Opens the item window with this tile's item (toggles it when it already shows this item). A
  // screen without an item window gets a copy of the prefab "ItemInfoWindow".
  void OpenInfoWindow();
  void OnPointerClick(engine::ui::PointerEventData& e) override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  velmora::ItemInfoWindow* Window();
  engine::GameObject* MakeWindow();
};

class DropConsumables : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> Tooltip;  // the consumable's description
  engine::Ref<engine::ui::Image> Icon;
  engine::Ref<engine::ui::Text> Count;
  Ptr<ConsumablesItems> Consumables;
  engine::Ref<engine::ui::Text> DropChanse;

  // A consumable the hero holds: icon, count and description from it.
  void SetUp(const Ptr<ConsumablesItems>& consumables);
  // A consumable kind with an amount (0 for a drop list, where the count is not known).
  void SetUp(const Ptr<ConsumablesBase>& consumables, int amount);
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
