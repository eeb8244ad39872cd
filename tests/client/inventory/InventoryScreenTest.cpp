// The inventory screen built from the cached list: a record with a bag cell lands in that cell,
// one without takes the first free cell (and its record learns the cell), a worn item its slot,
// a worn two-handed item both hands.
#include <gtest/gtest.h>

#include "InventoryScene.h"
#include "client/inventory/InventoryController.h"
#include "client/state/GameState.h"
#include "engine/core/GameObject.h"

namespace {

using namespace velmora_test;
using velmora::ItemType;

class InventoryScreen : public InventoryTest {
 protected:
  // Finds the scene's controller and gives it what this scene leaves unset: an item template and
  // the two cell groups. Call it after Open, since it looks up objects of the loaded scene, and
  // once per test, since each call creates another template.
  velmora::InventoryController* Controller() {
    engine::GameObject* o = engine::GameObject::Find("InventoryController");
    auto* c = o ? o->GetComponent<velmora::InventoryController>() : nullptr;
    if (!c) return nullptr;
    engine::GameObject& pref = engine::GameObject::Create("ItemPref");
    pref.AddComponent<engine::RectTransform>();
    pref.AddComponent<engine::ui::Image>();
    auto& view = pref.AddComponent<velmora::DadItem>();
    pref.AddComponent<velmora::StackItem>();
    pref.AddComponent<velmora::SortItem>();
    // The template is inactive so that it takes no part in the screen itself.
    pref.SetActive(false);
    c->itemPref = &view;
    c->CellsGroupyCellsInventory = engine::GameObject::FindByPath("Canvas/ViewportInventory/Grid");
    c->CellsGroupyCellsEquipments = engine::GameObject::FindByPath("Canvas/Equipments/EquipGrid");
    return c;
  }
};

// One list exercises all the placement rules together, so an item that lands in the wrong place
// can also upset the cell expected for another.
TEST_F(InventoryScreen, RecordsGoToTheirCellsTheFirstFreeCellAndTheirSlots) {
  content_.Write("scenes/Inventory.scene.json", InventorySceneJson(6, true));
  auto hero = std::make_shared<velmora::VelmoraCharacter>();
  hero->lvl = 5;
  velmora::state::MainController::character = hero;
  Open("Inventory");
  velmora::InventoryController* controller = Controller();
  ASSERT_NE(controller, nullptr);
  auto inCell3 = MakeItem(1, ItemType::HELMET);
  inCell3->inventorycell = 3;
  auto loose = MakeItem(2, ItemType::CHEST);  // inventorycell -1, not worn
  auto axe = MakeItem(3, ItemType::TWO_HAND);
  axe->equipped = true;
  auto boots = MakeItem(4, ItemType::BOOTS);
  boots->equipped = true;
  // List is built in place like an optional holding a vector, which is why it is tested for a
  // value before being dereferenced below.
  velmora::state::InventoryController::inventory = velmora::List<velmora::Ptr<velmora::Item>>(
      std::in_place, std::vector<velmora::Ptr<velmora::Item>>{inCell3, loose, axe, boots});
  // Builds the views from the cached list; the step then gives the new objects a frame before the
  // cells are read.
  controller->updateUIItems();
  engine().Step(1);
  EXPECT_EQ(Shown(BagPath(3)), 1);
  EXPECT_EQ(Shown(BagPath(0)), 2) << "the first free cell";
  EXPECT_EQ(Shown(WornPath("RightHandCell")), 3);
  EXPECT_EQ(Shown(WornPath("LeftHandCell")), 3) << "a two-handed item fills both hands";
  EXPECT_EQ(Shown(WornPath("BootsCell")), 4);
  // Bag cell 1 stays free, so neither the worn axe nor the worn boots was also given a bag cell.
  EXPECT_EQ(Shown(BagPath(1)), -1);
  ASSERT_TRUE(velmora::state::InventoryController::inventory);
  // Looks the record up by id in the cached list and not through `loose`, so the check is on the
  // record the game state holds now.
  for (const auto& r : *velmora::state::InventoryController::inventory) {
    if (r && r->id == 2) {
      EXPECT_EQ(r->inventorycell, 0) << "the record learns its new cell";
    }
  }
}

}  // namespace
