// The vendor's grid and the clicks on item views: goods by level with a gap wherever a listed
// record has a bag cell, the weapon filter, the refusals shown for a purchase the hero cannot
// make, the Sell button hidden for a worn item, and a second click within 0.5 s (on the virtual
// clock) using the item instead of toggling the window.
#include <gtest/gtest.h>

#include "InventoryScene.h"
#include "client/core/SysMsg.h"
#include "client/core/SystemMessage.h"
#include "client/inventory/ClickItem.h"
#include "client/inventory/InventoryController.h"
#include "client/inventory/ItemInfoWindow.h"
#include "client/state/GameState.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace {

using namespace velmora_test;
using velmora::ItemType;
using velmora::KindType;

// The default cell of -1 stands for no bag cell. The 5 given to one record further down makes it
// the one that leaves a gap.
velmora::Ptr<velmora::Item> Good(int id, int lvl, KindType kind = KindType::SWORD, int cell = -1) {
  auto item = MakeItem(id, ItemType::RIGHT_HAND, lvl);
  item->kind = kind;
  item->inventorycell = cell;
  return item;
}

TEST(VendorFilter, WeaponKeepsTheSevenWeaponKindsAndAKindNameItsKind) {
  std::vector<velmora::Ptr<velmora::Item>> goods;
  int id = 1;
  // Ids count up from 1 in the order of this list, so SHIELD gets 5, HEAVY 9 and NECKLACE 10. A
  // kind put in the middle shifts the ids after it, and the numbers checked below have to follow.
  for (KindType k :
       {KindType::SWORD, KindType::AXE, KindType::HUMMER, KindType::KNIFE, KindType::SHIELD,
        KindType::STAFF, KindType::BOW, KindType::CROSSBOW, KindType::HEAVY, KindType::NECKLACE})
    goods.push_back(Good(id++, 1, k));
  std::vector<int> weapons;
  for (const auto& g : velmora::FilterGoods(goods, "WEAPON")) weapons.push_back(g->id);
  EXPECT_EQ(weapons, (std::vector<int>{1, 2, 3, 4, 6, 7, 8})) << "no shield, armour or amulet";
  const auto shields = velmora::FilterGoods(goods, "SHIELD");
  ASSERT_EQ(shields.size(), 1u);
  EXPECT_EQ(shields[0]->id, 5);
  EXPECT_EQ(velmora::FilterGoods(goods, "ALL").size(), goods.size());
}

class VendorScreen : public InventoryTest {
 protected:
  // A vendor grid of `cells` cells and an item-view template, on the active screen.
  velmora::InventoryController& Controller(int cells) {
    // Held finds cells by a path made of Canvas, Grid and the index, so these names and the
    // numbering from 0 have to stay in step with it.
    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    engine::GameObject& grid = engine::GameObject::Create("Grid", &canvas.transform());
    for (int i = 0; i < cells; ++i) {
      engine::GameObject& cell = engine::GameObject::Create(std::to_string(i), &grid.transform());
      cell.AddComponent<engine::RectTransform>();
      cell.SetTag("VendorCell");
      cell.AddComponent<velmora::DadCell>();
      engine::GameObject::Create("Frame", &cell.transform()).AddComponent<engine::RectTransform>();
    }
    engine::GameObject& pref = engine::GameObject::Create("ItemPref", &canvas.transform());
    pref.AddComponent<engine::RectTransform>();
    pref.AddComponent<engine::ui::Image>();
    auto& view = pref.AddComponent<velmora::DadItem>();
    pref.AddComponent<velmora::ClickItem>();
    pref.SetActive(false);
    engine::GameObject& o = engine::GameObject::Create("InventoryController");
    auto& controller = o.AddComponent<velmora::InventoryController>();
    // Both fields are set after AddComponent has returned. The tests step the engine only after
    // this method, so the grid and the template are in place by the first frame.
    controller.CellsGroupyCellsVendor = &grid;
    controller.itemPref = &view;
    return controller;
  }
  // Gives the name of the view in a cell, which is its item's id as text. A cell that does not
  // exist gives the same empty text as one that holds nothing, so an empty result tells something
  // about the goods only where the grid has that cell.
  static std::string Held(int cell) {
    engine::GameObject* o = engine::GameObject::FindByPath("Canvas/Grid/" + std::to_string(cell));
    auto* c = o ? o->GetComponent<velmora::DadCell>() : nullptr;
    velmora::DadItem* view = c ? c->GetDadItem() : nullptr;
    return view ? view->gameObject().name() : "";
  }
};

TEST_F(VendorScreen, GoodsGoByLevelAndARecordWithABagCellLeavesAGap) {
  Open("Vendor");
  velmora::InventoryController& controller = Controller(4);
  engine().Step(1);
  // The levels come in as 3, 1, 2, 3. Sorted, the records are 10, 20, 30, 31 for cells 0 to 3, but
  // 20 has bag cell 5, so cell 1 stays empty and 30 does not move up into it.
  velmora::List<velmora::Ptr<velmora::Item>> goods(
      std::in_place,
      std::vector<velmora::Ptr<velmora::Item>>{
          Good(30, 3), Good(10, 1), Good(20, 2, KindType::AXE, 5), Good(31, 3, KindType::SHIELD)});
  controller.updateVendorUIItems(goods);
  engine().Step(1);
  EXPECT_EQ(Held(0), "10");
  EXPECT_EQ(Held(1), "") << "the record with a bag cell leaves its place empty";
  EXPECT_EQ(Held(2), "30") << "equal levels keep the server's order";
  EXPECT_EQ(Held(3), "31");
  ASSERT_TRUE(controller.vendorinventory);
  EXPECT_EQ(controller.vendorinventory->size(), 4u);

  // No list is passed, so the controller filters the goods it kept. Swords 10 and 30 and axe 20
  // keep their places, and the view of 31 has to leave cell 3.
  controller.FilterByKind("WEAPON");
  engine().Step(1);
  EXPECT_EQ(Held(0), "10");
  EXPECT_EQ(Held(1), "") << "still the gap of the axe with a bag cell";
  EXPECT_EQ(Held(2), "30");
  EXPECT_EQ(Held(3), "") << "the shield is filtered out";
}

TEST_F(VendorScreen, AVendorWithMoreGoodsThanCellsGetsMoreCells) {
  Open("Vendor");
  velmora::InventoryController& controller = Controller(2);
  engine().Step(1);
  // Three goods for two cells: the third needs a new cell, and that cell must be named 2 under the
  // grid, or Held would not find it.
  velmora::List<velmora::Ptr<velmora::Item>> goods(
      std::in_place, std::vector<velmora::Ptr<velmora::Item>>{Good(1, 1), Good(2, 2), Good(3, 3)});
  controller.updateVendorUIItems(goods);
  engine().Step(1);
  EXPECT_EQ(Held(2), "3");
}

class ItemClicks : public InventoryTest {
 protected:
  // An item window with Buy and Sell buttons and a message window.
  void Windows() {
    engine::GameObject& w = engine::GameObject::Create("ItemInfoWindow");
    w.AddComponent<velmora::ItemInfoWindow>();
    for (const char* name : {"Buy", "Sell"})
      engine::GameObject::Create(name, &w.transform()).AddComponent<engine::ui::Button>();
    w.SetActive(false);
    window = &w;
    engine::GameObject& m = engine::GameObject::Create("Msg");
    auto& message = m.AddComponent<velmora::SystemMessage>();
    engine::GameObject& t = engine::GameObject::Create("Text", &m.transform());
    message.Msg = &t.AddComponent<engine::ui::Text>();
    message.TimeToClose = 100;
    msg = &message;
  }
  // Call this after Windows: the two pointers are copied as they are now, and before that they are
  // null.
  velmora::ClickItem& Clickable(velmora::DadItem* view) {
    auto& click = view->gameObject().AddComponent<velmora::ClickItem>();
    click.iteminfo = window;
    click.SystemMsgWindow = msg;
    return click;
  }
  bool Active(const char* child) const {
    engine::GameObject* o = engine::GameObject::FindByPath(std::string("ItemInfoWindow/") + child);
    // Reads the button's own flag, so the answer does not depend on the window being open. A
    // button that is not found counts as hidden.
    return o && o->activeSelf();
  }
  engine::GameObject* window = nullptr;
  velmora::SystemMessage* msg = nullptr;
};

TEST_F(ItemClicks, TheSellButtonIsHiddenForAWornItem) {
  content_.Write("scenes/Inventory.scene.json", InventorySceneJson(4, true));
  velmora::state::MainController::character = std::make_shared<velmora::VelmoraCharacter>();
  Open("Inventory");
  Windows();
  velmora::DadItem* worn = PutView(WornPath("HelmetCell"), MakeItem(1, ItemType::HELMET));
  velmora::DadItem* bag = PutView(BagPath(1), MakeItem(2, ItemType::HELMET));
  ASSERT_TRUE(worn && bag);
  velmora::ClickItem& wornClick = Clickable(worn);
  velmora::ClickItem& bagClick = Clickable(bag);
  engine().Step(1);
  wornClick.openItemInfo();
  EXPECT_TRUE(window->activeSelf());
  EXPECT_FALSE(Active("Sell")) << "worn items cannot be sold";
  EXPECT_FALSE(Active("Buy"));
  auto* info = window->GetComponent<velmora::ItemInfoWindow>();
  ASSERT_TRUE(info && info->item);
  EXPECT_EQ(info->item->id, 1);
  wornClick.openItemInfo();
  EXPECT_FALSE(window->activeSelf()) << "a second open closes it";
  // One window serves both items, and the worn one has just hidden Sell. Opening it for a bag item
  // must therefore switch the button on again, not merely leave it alone.
  bagClick.openItemInfo();
  EXPECT_TRUE(Active("Sell"));
}

TEST_F(ItemClicks, AnUnaffordablePurchaseIsRefusedWithTheFixedTexts) {
  Open("Vendor");
  Windows();
  auto hero = std::make_shared<velmora::VelmoraCharacter>();
  hero->goldCount = 19;
  hero->crystals = 3;
  velmora::state::MainController::character = hero;
  engine::GameObject& o = engine::GameObject::Create("View");
  auto& click = o.AddComponent<velmora::ClickItem>();
  click.SystemMsgWindow = msg;
  struct Case {
    velmora::CurrencyType currency;
    int price;
    const char* text;
  };
  // Each price is one more than the hero has, 20 against 19 gold and 4 against 3 crystals, so both
  // refusals are tested at their edge.
  const Case cases[] = {
      {velmora::CurrencyType::GOLD, 20, "Not enough gold."},
      {velmora::CurrencyType::CRYSTAL, 4, "Not enough crystals."},
  };
  for (const auto& c : cases) {
    auto item = MakeItem(5, ItemType::HELMET);
    item->currencyType = c.currency;
    item->buy_price = c.price;
    click.item = item;
    // Both cases share one message window; clearing it makes sure that the text checked comes from
    // the purchase that follows.
    msg->Msg->text.clear();
    click.BuyItemFroimItemInfo();
    EXPECT_EQ(msg->Msg->text, c.text);
  }
  // With true, the answer is the refusal for a full inventory. The literal pins the exact wording,
  // two spaces included, and the line after it ties the SysMsg constant to the same text, so a new
  // wording has to be changed in both places.
  click.BuyItem(true);
  EXPECT_EQ(msg->Msg->text, "Inventory  is full. Free up inventory and try again.");
  EXPECT_STREQ(velmora::SysMsg::FULL_INVENTORY, msg->Msg->text.c_str());
}

TEST_F(ItemClicks, ASecondClickWithinHalfASecondUsesTheItemAndLeavesTheWindow) {
  content_.Write("scenes/Inventory.scene.json", InventorySceneJson(4, true));
  auto hero = std::make_shared<velmora::VelmoraCharacter>();
  hero->lvl = 5;
  velmora::state::MainController::character = hero;
  Open("Inventory");
  Windows();
  velmora::DadItem* view = PutView(BagPath(1), MakeItem(3, ItemType::HELMET));
  ASSERT_TRUE(view);
  velmora::ClickItem& click = Clickable(view);
  engine().Step(1);
  engine::ui::PointerEventData e;
  click.OnPointerClick(e);
  EXPECT_TRUE(window->activeSelf()) << "a single click opens the window";
  EXPECT_FALSE(velmora::ClickItem::isDoubleClick);
  // At 60 frames a second, 24 frames are 0.4 s and stay inside the 0.5 s limit. A wait well past
  // 30 frames would make the next click a new single one, which closes the window.
  engine().Step(24);  // 0.4 s
  click.OnPointerClick(e);
  EXPECT_TRUE(window->activeSelf()) << "the second click does not toggle the window";
  engine().Step(2);
  EXPECT_EQ(Shown(WornPath("HelmetCell")), 3) << "the double click put the helmet on";
}

}  // namespace
