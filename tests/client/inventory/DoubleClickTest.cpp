// A double click on an item view moves it to the other panel: a bag item onto its free worn
// slot, or in place of what the slot holds (which goes to the bag first); a worn item into the
// bag. Played with two clicks on the view, as the player does.
#include <gtest/gtest.h>

#include <map>

#include "GameFixture.h"
#include "InventoryScene.h"
#include "client/core/MainController.h"
#include "client/inventory/ClickItem.h"
#include "client/inventory/InventoryController.h"
#include "client/state/GameState.h"

namespace {

using velmora::ItemType;
using namespace velmora_test;

struct DoubleClickCase {
  const char* name;
  std::map<int, std::string> placed;  // id → cell path
  int clicked;
  std::map<std::string, int> expectShown;
};

class DoubleClick : public InventoryTest, public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(DoubleClick, MovesTheItemToTheOtherPanel) {
  const DoubleClickCase& c = GetParam();
  content_.Write("scenes/Inventory.scene.json", InventorySceneJson(4, true));
  auto hero = std::make_shared<velmora::VelmoraCharacter>();
  hero->lvl = 5;
  hero->Strength = 10;
  velmora::MainController::character = hero;
  Open("Inventory");
  std::map<int, velmora::Ptr<velmora::Item>> items = {
      {1, MakeItem(1, ItemType::RIGHT_HAND, 1, 2)},
      {2, MakeItem(2, ItemType::RIGHT_HAND, 1, 1)},
      {3, MakeItem(3, ItemType::HELMET)},
  };
  velmora::DadItem* clicked = nullptr;
  for (const auto& [id, path] : c.placed) {
    velmora::DadItem* view = PutView(path, items.at(id));
    ASSERT_TRUE(view) << path;
    view->gameObject().AddComponent<velmora::ClickItem>();
    if (id == c.clicked) clicked = view;
  }
  ASSERT_TRUE(clicked);
  engine().Step(1);
  auto* click = clicked->GetComponent<velmora::ClickItem>();
  ASSERT_TRUE(click);
  engine::ui::PointerEventData e;
  click->OnPointerClick(e);
  engine().Step(6);  // 0.1 s later: within the double-click time
  click->OnPointerClick(e);
  engine().Step(2);
  for (const auto& [path, id] : c.expectShown) EXPECT_EQ(Shown(path), id) << path;
}

const DoubleClickCase kCases[] = {
    {"BagItemOntoItsFreeSlot",
     {{1, BagPath(2)}},
     1,
     {{WornPath("RightHandCell"), 1}, {BagPath(2), -1}}},
    {"BagItemInPlaceOfTheWornOne",
     {{1, BagPath(2)}, {2, WornPath("RightHandCell")}},
     1,
     {{WornPath("RightHandCell"), 1}, {BagPath(0), 2}, {BagPath(2), -1}}},
    {"WornItemIntoTheBag",
     {{3, WornPath("HelmetCell")}},
     3,
     {{WornPath("HelmetCell"), -1}, {BagPath(0), 3}}},
};

INSTANTIATE_TEST_SUITE_P(Cells, DoubleClick, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
