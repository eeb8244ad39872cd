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

class ClickItem : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  engine::Ref<engine::GameObject> iteminfo;
  engine::Ref<SystemMessage> SystemMsgWindow;
  Ptr<Item> item;
  std::string scenName;

  static float clickTimeout;
  static bool isDoubleClick;

  void OnPointerClick(engine::ui::PointerEventData& e) override;
  void UseItem();
  void openItemInfo();

  void Awake() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  engine::Routine SingleClickTimer();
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
  int GetPrice() const;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
