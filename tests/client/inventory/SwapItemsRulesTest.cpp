// The exchange rules of two cells, played on a small inventory screen with a hero of known
// stats: what moves, what is refused and with which fixed message.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "GameFixture.h"
#include "InventoryScene.h"
#include "client/core/MainController.h"
#include "client/core/SysMsg.h"
#include "client/inventory/InventoryController.h"
#include "client/state/GameState.h"

namespace {

using velmora::ItemType;
using velmora::SysMsg;
using namespace velmora_test;

// One exchange with its starting position and expected outcome. Only ids listed in placed reach
// the screen and the inventory; the other seeded items stay unused.
struct Case {
  const char* name;
  int bagCells;
  // id → (path of its cell, item)
  std::function<void(std::map<int, velmora::Ptr<velmora::Item>>&)> items;
  std::map<int, std::string> placed;
  std::string first, second;               // SwapItems(first, second): first receives
  std::map<std::string, int> expectShown;  // path → id (-1 free)
  std::string expectMessage;
  // The default equals the strength the hero starts with, so a case that leaves it out expects no
  // change.
  int expectStrength = 10;  // the held hero's strength afterwards
};

class SwapItemsRules : public InventoryTest, public ::testing::WithParamInterface<Case> {};

TEST_P(SwapItemsRules, MovesOrRefusesWithTheFixedMessage) {
  const Case& c = GetParam();
  content_.Write("scenes/Inventory.scene.json", InventorySceneJson(c.bagCells, false));
  auto hero = std::make_shared<velmora::VelmoraCharacter>();
  hero->lvl = 3;
  hero->Strength = 10;
  hero->Agility = 5;
  // The hero is in place before the scene opens, so the screen never runs without one. Level 3 and
  // strength 10 are what the cases' requirements are measured against.
  velmora::MainController::character = hero;
  Open("Inventory");
  ASSERT_EQ(Scene(), "Inventory");

  std::map<int, velmora::Ptr<velmora::Item>> items;
  // Items are made anew for every case, because the loop below writes equipped and inventorycell
  // into them.
  c.items(items);
  // The inventory is static and survives from case to case; emplace replaces it with an empty one.
  velmora::InventoryController::inventory.emplace();
  for (const auto& [id, path] : c.placed) {
    const auto& item = items.at(id);
    ASSERT_TRUE(PutView(path, item)) << path;
    velmora::InventoryController::inventory->push_back(item);
    item->equipped = path.find("EquipGrid") != std::string::npos;
    // The last part of a bag path is the cell number, so a path ending in "/2" gives 2. Bag cells
    // must have numeric names, or stoi throws.
    if (!item->equipped) item->inventorycell = std::stoi(path.substr(path.rfind('/') + 1));
    // A worn two-handed item shows in both hands.
    if (item->itemType == ItemType::TWO_HAND && item->equipped) {
      // One item gets two views here but is listed in the inventory once.
      ASSERT_TRUE(PutView(WornPath("LeftHandCell"), item));
    }
  }
  // The call is made directly, without a drag, so only the exchange rules are tested. The
  // receiving cell comes first.
  velmora::DadCell::SwapItems(Cell(c.first), Cell(c.second));
  engine().Step(1);

  for (const auto& [path, id] : c.expectShown) EXPECT_EQ(Shown(path), id) << path;
  EXPECT_EQ(MessageShown(), c.expectMessage);
  ASSERT_TRUE(velmora::MainController::character);
  EXPECT_EQ(velmora::MainController::character->Strength, c.expectStrength);
}

// Items: 1 sword (+2 str), 2 shield, 3 two-handed axe, 4 ring lvl 5, 5 ring (+4 str),
// 6 sword needing 13 str (worn thanks to the ring), 7 helmet, 8 a second bag item.
void Seed(std::map<int, velmora::Ptr<velmora::Item>>& m) {
  // After the type come the required level, the strength bonus and the required strength. The
  // hero's level 3 admits the axe at 2 but not ring 4 at 5.
  m[1] = MakeItem(1, ItemType::RIGHT_HAND, 1, 2);
  m[2] = MakeItem(2, ItemType::LEFT_HAND);
  m[3] = MakeItem(3, ItemType::TWO_HAND, 2, 3);
  m[4] = MakeItem(4, ItemType::RIGHT_HAND_RING, 5);
  m[5] = MakeItem(5, ItemType::RIGHT_HAND_RING, 1, 4);
  m[6] = MakeItem(6, ItemType::RIGHT_HAND, 1, 0, 13);
  m[7] = MakeItem(7, ItemType::HELMET);
  m[8] = MakeItem(8, ItemType::CHEST);
}

// The first case gives 10 + 2 = 12 strength. The ring that the sword depends on is tried twice:
// with free cells the dependency is reported, but with the single bag cell taken the full bag is
// reported instead. The axe frees bag cell 0 as it is put on, so the sword lands there and the
// shield takes cell 1.
const Case kCases[] = {
    {"SwordIntoTheEmptyRightHandAddsItsBonusToTheHeldHero",
     4,
     Seed,
     {{1, BagPath(0)}},
     WornPath("RightHandCell"),
     BagPath(0),
     {{WornPath("RightHandCell"), 1}, {BagPath(0), -1}},
     "",
     12},
    {"RingAboveTheHerosLevelIsRefused",
     4,
     Seed,
     {{4, BagPath(0)}},
     WornPath("RightRingCell"),
     BagPath(0),
     {{WornPath("RightRingCell"), -1}, {BagPath(0), 4}},
     SysMsg::NOT_REQ_ITEM},
    {"TwoBagItemsChangePlaces",
     4,
     Seed,
     {{7, BagPath(0)}, {8, BagPath(1)}},
     BagPath(1),
     BagPath(0),
     {{BagPath(0), 8}, {BagPath(1), 7}},
     ""},
    {"TakingOffARingASwordDependsOnIsRefused",
     4,
     Seed,
     {{5, WornPath("RightRingCell")}, {6, WornPath("RightHandCell")}},
     BagPath(0),
     WornPath("RightRingCell"),
     {{WornPath("RightRingCell"), 5}, {BagPath(0), -1}},
     SysMsg::REQ_DEPEND_ON},
    {"TakingOffThatRingWithAFullBagSaysTheBagIsFull",
     1,
     Seed,
     {{5, WornPath("RightRingCell")}, {6, WornPath("RightHandCell")}, {7, BagPath(0)}},
     BagPath(0),
     WornPath("RightRingCell"),
     {{WornPath("RightRingCell"), 5}, {BagPath(0), 7}},
     SysMsg::FULL_INVENTORY},
    {"TwoHandedAxeOntoTheSwordSendsSwordAndShieldToTheBag",
     4,
     Seed,
     {{1, WornPath("RightHandCell")}, {2, WornPath("LeftHandCell")}, {3, BagPath(0)}},
     WornPath("RightHandCell"),
     BagPath(0),
     {{WornPath("RightHandCell"), 3},
      {WornPath("LeftHandCell"), 3},
      {BagPath(0), 1},
      {BagPath(1), 2}},
     ""},
    {"TwoHandedAxeBackToTheBagClearsBothHands",
     4,
     Seed,
     {{3, WornPath("RightHandCell")}},
     BagPath(2),
     WornPath("RightHandCell"),
     {{WornPath("RightHandCell"), -1}, {WornPath("LeftHandCell"), -1}, {BagPath(2), 3}},
     ""},
};

// The case names end up in the test names, so each must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cells, SwapItemsRules, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
