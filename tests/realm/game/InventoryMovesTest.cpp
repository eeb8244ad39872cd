// The realm's own inventory rules, whatever the client shows: stacks split and merge up to their
// kind's maximum, requirements by level and stats, worn items that depend on another, and
// hostile bodies. A refused move answers 4xx with a reason and leaves the inventory as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "protocol/Json.h"
#include "realm/testkit/RealmHarness.h"

namespace {

using realm::game::test::RealmHarness;
using realm::game::test::Reply;
using Items = std::vector<velmora::Ptr<velmora::Item>>;

class InventoryMoves : public testing::Test {
 protected:
  InventoryMoves() : alice(realm.SignIn("alice")) {}
  std::string As(const std::string& path) { return path + RealmHarness::Auth(alice, "alice"); }
  Items Inventory() {
    auto list = velmora::DecodeList<velmora::Item>(realm.Get(As("/invent/getInvent")).body);
    return list ? *list : Items{};
  }
  static velmora::Ptr<velmora::Item> Of(const Items& items, std::int64_t templateId, int nth = 0) {
    for (const auto& it : items)
      if (it->base_item_id == templateId && nth-- == 0) return it;
    return nullptr;
  }
  static int FreeCell(const Items& items) {
    for (int c = 0;; ++c)
      if (std::none_of(items.begin(), items.end(),
                       [c](const auto& it) { return !it->equipped && it->inventorycell == c; }))
        return c;
  }
  Reply Move(const velmora::Item& item) {
    return realm.Post(As("/invent/updatePosition"), velmora::Encode(item));
  }
  // The whole list as the realm sends it, for "nothing changed".
  std::string Snapshot() { return realm.Get(As("/invent/getInvent")).body; }

  RealmHarness realm;
  std::string alice;
};

// Start kit: worn sword 1002, chest 1501, sandals 1801; in the bag a buckler 1201, a hood 1301,
// a charm 1401, a staff 1101, an arming sword 1009, a greataxe 1107, a level-2 ring 2001 and two
// stacks of throwing knives 2201 (12 and 9; at most 20 in a cell), gauntlets 1903 needing 7
// strength.
TEST_F(InventoryMoves, RefusedMovesAnswerWithAReasonAndChangeNothing) {
  struct Case {
    const char* what;
    std::function<std::string(const Items&)> body;
    int status;
  };
  const Case cases[] = {
      {"a ring above the hero's level",
       [](const Items& it) {
         auto ring = *Of(it, 2001);
         ring.equipped = true;
         ring.inventorycell = -1;
         return velmora::Encode(ring);
       },
       409},
      {"a negative count",
       [](const Items& it) {
         auto knives = *Of(it, 2201);
         knives.count = -3;
         knives.inventorycell = FreeCell(it);
         return velmora::Encode(knives);
       },
       400},
      {"more than the stack holds",
       [](const Items& it) {
         auto knives = *Of(it, 2201);
         knives.count = 13;
         knives.inventorycell = FreeCell(it);
         return velmora::Encode(knives);
       },
       409},
      {"a merge beyond the kind's maximum",
       [](const Items& it) {
         // 9 onto 12 would make 21; a cell holds at most 20 knives.
         auto small = *Of(it, 2201, 1);
         small.inventorycell = Of(it, 2201, 0)->inventorycell;
         return velmora::Encode(small);
       },
       409},
      {"part of a stack onto another item",
       [](const Items& it) {
         auto knives = *Of(it, 2201);
         knives.count = 2;
         knives.inventorycell = Of(it, 1301)->inventorycell;
         return velmora::Encode(knives);
       },
       409},
      {"part of a stack put on",
       [](const Items& it) {
         auto knives = *Of(it, 2201);
         knives.count = 2;
         knives.equipped = true;
         knives.inventorycell = -1;
         return velmora::Encode(knives);
       },
       409},
      {"a cell below the bag",
       [](const Items& it) {
         auto hood = *Of(it, 1301);
         hood.inventorycell = -5;
         return velmora::Encode(hood);
       },
       400},
      {"a cell beyond the bag",
       [](const Items& it) {
         auto hood = *Of(it, 1301);
         hood.inventorycell = 24;
         return velmora::Encode(hood);
       },
       400},
      {"an item of nobody",
       [](const Items& it) {
         auto hood = *Of(it, 1301);
         hood.id = 987654;
         return velmora::Encode(hood);
       },
       403},
      {"a body that is not an item", [](const Items&) { return std::string(R"({"id":"x"})"); },
       400},
      {"a truncated body", [](const Items&) { return std::string(R"({"id":1,)"); }, 400},
  };
  for (const auto& c : cases) {
    const std::string before = Snapshot();
    const Reply r = realm.Post(As("/invent/updatePosition"), c.body(Inventory()));
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    EXPECT_NE(r.body.find("error"), std::string::npos) << c.what << " names a reason";
    EXPECT_EQ(Snapshot(), before) << c.what << " changed the inventory";
  }
}

TEST_F(InventoryMoves, AStackSplitsIntoAFreeCellAndMergesBack) {
  Items items = Inventory();
  auto knives = *Of(items, 2201, 0);
  const int home = knives.inventorycell;
  const int free = FreeCell(items);
  knives.inventorycell = free;
  knives.count = 5;
  ASSERT_EQ(Move(knives).status, 200);
  items = Inventory();
  velmora::Ptr<velmora::Item> split, rest;
  for (const auto& it : items)
    if (it->base_item_id == 2201 && it->inventorycell == free)
      split = it;
    else if (it->base_item_id == 2201 && it->inventorycell == home)
      rest = it;
  ASSERT_TRUE(split && rest);
  EXPECT_EQ(split->count, 5);
  EXPECT_EQ(rest->count, 7);
  EXPECT_NE(split->id, rest->id);

  // The whole split stack back onto its origin: one stack of 12 again.
  auto back = *split;
  back.inventorycell = home;
  ASSERT_EQ(Move(back).status, 200);
  items = Inventory();
  int stacks = 0;
  for (const auto& it : items)
    if (it->base_item_id == 2201 && it->inventorycell == home)
      EXPECT_EQ(it->count, 12);
    else if (it->base_item_id == 2201 && it->inventorycell == free)
      ++stacks;
  EXPECT_EQ(stacks, 0) << "the split cell is empty again";
}

TEST_F(InventoryMoves, AWornItemOthersDependOnStaysOn) {
  // Strength 5 + the arming sword's 2 carries the gauntlets (they need 7).
  for (std::int64_t id : {1009, 1903}) {
    Items items = Inventory();
    auto on = *Of(items, id);
    on.equipped = true;
    on.inventorycell = -1;
    ASSERT_EQ(Move(on).status, 200) << id;
  }
  const std::string before = Snapshot();
  Items items = Inventory();
  auto off = *Of(items, 1009);
  off.equipped = false;
  off.inventorycell = FreeCell(items);
  const Reply r = Move(off);
  EXPECT_EQ(r.status, 409);
  EXPECT_NE(r.body.find("depended_on"), std::string::npos) << r.body;
  // Nor may the greataxe (+1) take the sword's hand.
  auto axe = *Of(items, 1107);
  axe.equipped = true;
  axe.inventorycell = -1;
  EXPECT_EQ(Move(axe).status, 409);
  EXPECT_EQ(Snapshot(), before);
  // Without the gauntlets the sword comes off.
  auto gauntlets = *Of(items, 1903);
  gauntlets.equipped = false;
  gauntlets.inventorycell = FreeCell(items);
  ASSERT_EQ(Move(gauntlets).status, 200);
  items = Inventory();
  off.inventorycell = FreeCell(items);
  EXPECT_EQ(Move(off).status, 200);
}

TEST_F(InventoryMoves, TheTwoHandedAxeFreesBothHands) {
  Items items = Inventory();
  auto shield = *Of(items, 1201);
  shield.equipped = true;
  shield.inventorycell = -1;
  ASSERT_EQ(Move(shield).status, 200);
  items = Inventory();
  auto axe = *Of(items, 1107);
  const int axeCell = axe.inventorycell;
  axe.equipped = true;
  axe.inventorycell = -1;
  ASSERT_EQ(Move(axe).status, 200);
  items = Inventory();
  EXPECT_TRUE(Of(items, 1107)->equipped);
  EXPECT_FALSE(Of(items, 1002)->equipped);
  EXPECT_FALSE(Of(items, 1201)->equipped);
  EXPECT_GE(Of(items, 1002)->inventorycell, 0);
  EXPECT_GE(Of(items, 1201)->inventorycell, 0);
  EXPECT_TRUE(Of(items, 1002)->inventorycell == axeCell ||
              Of(items, 1201)->inventorycell == axeCell);
}

}  // namespace
