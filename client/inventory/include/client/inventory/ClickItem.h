#pragma once
// Clicks on an item view: a second click within clickTimeout is a double click, which sets the
// shared isDoubleClick and uses the item ("OnItemUse" on the view and its ancestors, which the
// panels turn into an equip or unequip move). A single click toggles the item window.
#include "engine/core/Component.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora {

class SystemMessage;

// Why the hero cannot afford `item` (NOT_ENOUGH_CRYSTALS or NOT_ENOUGH_GOLD), or nullptr when the
// price is affordable. A price exactly equal to the money is affordable.
const char* PurchaseRefusal(const Item& item, const VelmoraCharacter& hero);

class ClickItem : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  engine::Ref<engine::GameObject> iteminfo;
  engine::Ref<SystemMessage> SystemMsgWindow;
  Ptr<Item> item;
  std::string scenName;
  engine::Ref<engine::GameObject> buyButton;  // the window's Sell button (inventory screen)
  engine::Ref<engine::GameObject> SellVFX, ButVFX;

  static float clickTimeout;
  static bool isDoubleClick;

  void OnPointerClick(engine::ui::PointerEventData& e) override;
  void UseItem();
  // Toggles the item window with this view's record; wires the window's Buy button on a vendor
  // screen and its Sell button on an inventory screen (hidden for a worn item).
  void openItemInfo();
  // Buy pressed in the item window: refuses an unaffordable price without asking the server,
  // otherwise asks whether the bag is full and passes the answer to BuyItem.
  void BuyItemFroimItemInfo();
  void BuyItem(bool IsFull);
  // Sell pressed: sent without waiting; the view leaves its cell at once.
  void SellItemFroimItemInfo();
  void closeWindowInfo();
  void SystemMsg(const std::string& msg);

  void Awake() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  engine::Routine SingleClickTimer();
  void SpawnEffect(const engine::Ref<engine::GameObject>& effect);
  engine::GameObject* WireButton(const char* name, void (ClickItem::*action)());
  engine::Coroutine timer_;
};

// The level badge of an item view: green when the hero's level reaches it, red otherwise.
class ItemLevel : public engine::Component {
 public:
  engine::Ref<engine::GameObject> itemLVL;
  engine::Ref<engine::ui::Text> lvlText;

  void SetItemLevel(int lvl);
  void ShowItemLvl(bool condition);
  void SetLvlvText(int lvl);
  // The badge object; its label is the first Text under it.
  void SetItemLevelObj(engine::GameObject* lvlObj);
  int GetPrice() const;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
