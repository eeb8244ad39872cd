// The world map's rules on their own (explored land grows only from its edge, a hero stands only
// on explored land) and the location win counters and hero positions in a real database file.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "TempFolder.h"
#include "realm/game/Content.h"
#include "realm/game/HeroStore.h"
#include "realm/game/Mailbox.h"
#include "realm/game/Schema.h"
#include "realm/game/WorldProgress.h"
#include "realm/game/WorldRules.h"
#include "realm/server/Database.h"

namespace fs = std::filesystem;
using namespace realm::game;

namespace {

// A 10 x 10 map from (0, 0) whose hero has explored the row y = 0 from x = 0 to 2.
MapInfo SmallMap() {
  MapInfo m;
  // Cells run from 0 to 9 in both directions, so 10 and -1 are the nearest values off the map; the
  // OffMap cases below use exactly those.
  m.width = m.height = 10;
  return m;
}
const std::vector<Cell> kExplored = {{0, 0}, {1, 0}, {2, 0}};

// One report and its expected verdict. The refusal decides which of the last two fields is
// compared, and the other stays empty in the table.
struct ExploreCase {
  const char* name;
  std::vector<Cell> reported;
  WorldRefusal refusal;
  Cell refused;             // the cell named when refused
  std::vector<Cell> added;  // the new cells when accepted
};

// A new cell must share a side with explored land, directly or through other cells of the same
// report: {3, 0} touches {2, 0}, while {3, 1} meets it only at a corner. In the backwards chain
// {2, 3} is reachable only thanks to {2, 2} and {2, 1} listed after it, so a single pass in list
// order would refuse it wrongly. The accepted cells still come back in the order reported.
TEST(WorldRules, ReportedCellsJoinTheExploredLandOnlyThroughASide) {
  const ExploreCase cases[] = {
      {"the known cells again add nothing", {{0, 0}, {2, 0}}, WorldRefusal::None, {}, {}},
      {"a side neighbour joins", {{3, 0}}, WorldRefusal::None, {}, {{3, 0}}},
      {"a chain joins in its order",
       {{2, 1}, {2, 2}, {2, 3}},
       WorldRefusal::None,
       {},
       {{2, 1}, {2, 2}, {2, 3}}},
      {"a chain listed backwards joins too",
       {{2, 3}, {2, 2}, {2, 1}},
       WorldRefusal::None,
       {},
       {{2, 3}, {2, 2}, {2, 1}}},
      {"a repeated new cell is added once", {{3, 0}, {3, 0}}, WorldRefusal::None, {}, {{3, 0}}},
      {"a diagonal neighbour is a jump", {{3, 1}}, WorldRefusal::Unreachable, {3, 1}, {}},
      {"a far cell is a jump", {{7, 7}}, WorldRefusal::Unreachable, {7, 7}, {}},
      {"one jump refuses the whole report",
       {{3, 0}, {9, 9}},
       WorldRefusal::Unreachable,
       {9, 9},
       {}},
      {"a cell off the map", {{10, 0}}, WorldRefusal::OffMap, {10, 0}, {}},
      {"a negative cell off the map", {{-1, 0}}, WorldRefusal::OffMap, {-1, 0}, {}},
      {"off the map wins over a jump", {{9, 9}, {0, 10}}, WorldRefusal::OffMap, {0, 10}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The verdict is a value and the explored land is passed in as a constant, so each case starts
    // again from the same three cells.
    const ExploreVerdict v = CheckExplored(SmallMap(), kExplored, c.reported);
    EXPECT_EQ(v.refusal, c.refusal);
    if (c.refusal != WorldRefusal::None) {
      EXPECT_EQ(v.cell, c.refused);
      // A refusal is total: {3, 0} alone would join, but together with {9, 9} it is not added
      // either.
      EXPECT_TRUE(v.added.empty());
      EXPECT_NE(v.Reason().find("(" + std::to_string(c.refused.x) + ", " +
                                std::to_string(c.refused.y) + ")"),
                std::string::npos)
          << v.Reason();
    } else {
      EXPECT_EQ(v.added, c.added);
    }
  }
}

// {1, 1} lies right beside explored land and could be reported as a new cell, yet a hero may not
// stand there until it has been explored.
TEST(WorldRules, AHeroStandsOnlyOnExploredCellsOfTheMap) {
  const std::pair<Cell, WorldRefusal> cases[] = {
      {{1, 0}, WorldRefusal::None},
      {{1, 1}, WorldRefusal::Unreachable},
      {{10, 0}, WorldRefusal::OffMap},
      {{0, -1}, WorldRefusal::OffMap},
  };
  for (const auto& [cell, refusal] : cases) {
    SCOPED_TRACE(std::to_string(cell.x) + "," + std::to_string(cell.y));
    EXPECT_EQ(CheckPosition(SmallMap(), kExplored, cell), refusal);
    // The reason text is empty exactly when the position is accepted.
    EXPECT_EQ(PositionReason(refusal, cell).empty(), refusal == WorldRefusal::None);
  }
}

class WorldProgressTest : public testing::Test {
 protected:
  WorldProgressTest()
      : db_(folder_.path() / "realm.db"),
        content_(LoadContent(fs::path(VELMORA_SOURCE_DIR) / "realm" / "data")),
        mailbox_(db_.handle()),
        heroes_(db_.handle(), content_, mailbox_),
        world_(db_.handle()) {
    // The stores above are constructed before the tables exist and only hold the handle so far;
    // the migration has to come before the first hero is written.
    realm::Migrate(db_.handle(), kModuleName, SchemaSteps());
    heroes_.CreateIfMissing("alice", "English", 1);
    heroes_.CreateIfMissing("bob", "English", 1);
  }

  // Members are destroyed in reverse order, so the stores go first, then the connection, then the
  // folder with the file.
  velmora_test::TempFolder folder_;  // before the database it holds
  realm::Database db_;
  Content content_;
  Mailbox mailbox_;
  HeroStore heroes_;
  WorldProgress world_;
};

// AddWin returns the count after the win, and a location without wins reads 0.
TEST_F(WorldProgressTest, WinsCountPerLocationAndSurviveReopening) {
  EXPECT_EQ(world_.Wins(10), 0);
  EXPECT_EQ(world_.AddWin(10), 1);
  EXPECT_EQ(world_.AddWin(10), 2);
  EXPECT_EQ(world_.AddWin(11), 1);
  // A second connection to the same file, opened while the first is still there, sees the counts
  // only if they were really written.
  realm::Database again(folder_.path() / "realm.db");
  WorldProgress reopened(again.handle());
  EXPECT_EQ(reopened.Wins(10), 2);
  EXPECT_EQ(reopened.Wins(11), 1);
  EXPECT_EQ(reopened.Wins(12), 0);
}

TEST_F(WorldProgressTest, ThePositionIsTheLastReportedCell) {
  EXPECT_FALSE(world_.Position("alice"));
  world_.SetPosition("alice", {3, 4}, 100);
  // The store keeps the cell as given, negative coordinates included; the map's bounds are the
  // concern of CheckPosition.
  world_.SetPosition("alice", {-2, 7}, 101);
  world_.SetPosition("bob", {1, 1}, 102);
  ASSERT_TRUE(world_.Position("alice"));
  EXPECT_EQ(*world_.Position("alice"), (Cell{-2, 7}));
  EXPECT_EQ(*world_.Position("bob"), (Cell{1, 1}));
}

}  // namespace
