/*
 * These tests check hero creation, item moves, explored cells and session tokens against a real
 * database file in a temporary folder. The fixture migrates the game tables and creates alice
 * before each test, so a test starts from the start kit in the seed content. Moves go through the
 * store by item id, and the outcome is then read back from the store, because an item fetched
 * earlier is a copy that does not follow later changes. Some tests also run SQL on the same
 * handle, to count rows or to plant an item.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "TempFolder.h"
#include "realm/game/Content.h"
#include "realm/game/HeroStore.h"
#include "realm/game/Mailbox.h"
#include "realm/game/Schema.h"
#include "realm/game/Sessions.h"
#include "realm/server/Database.h"
#include "realm/server/Statement.h"

namespace fs = std::filesystem;
using namespace realm::game;

namespace {

// Loaded on the first call and kept for the whole run, so the reference handed to each fixture's
// store stays valid.
const Content& Seed() {
  static const Content c = LoadContent(fs::path(VELMORA_SOURCE_DIR) / "realm" / "data");
  return c;
}

class HeroStoreTest : public testing::Test {
 protected:
  // Members are built in declaration order: folder, database, mailbox, store. The tables come from
  // Migrate, so it has to run before alice is inserted.
  HeroStoreTest()
      : db_(folder_.path() / "realm.db"),
        mailbox_(db_.handle()),
        store_(db_.handle(), Seed(), mailbox_) {
    realm::Migrate(db_.handle(), kModuleName, SchemaSteps());
    store_.CreateIfMissing("alice", "English", 1000);
  }

  // Gives the first item of the template. A miss records a failure without stopping the test and
  // returns a blank item, so later checks may fail as a consequence.
  OwnedItem ItemOf(std::int64_t templateId) {
    for (const auto& it : store_.Items("alice"))
      if (it.templateId == templateId) return it;
    ADD_FAILURE() << "alice owns no item of template " << templateId;
    return {};
  }
  OwnedItem ById(std::int64_t id) {
    for (const auto& it : store_.Items("alice"))
      if (it.id == id) return it;
    ADD_FAILURE() << "alice owns no item " << id;
    return {};
  }

  velmora_test::TempFolder folder_;  // before the database it holds
  realm::Database db_;
  Mailbox mailbox_;
  HeroStore store_;
};

}  // namespace

TEST_F(HeroStoreTest, FirstExchangeCreatesTheHeroWithTheStartKitOnce) {
  // The fixture already created alice, so this second call must return false and add nothing. The
  // exact item and mail counts below would catch a kit or welcome mail handed out twice.
  EXPECT_FALSE(store_.CreateIfMissing("alice", "English", 2000));
  const auto hero = store_.Hero("alice");
  ASSERT_TRUE(hero);
  EXPECT_FALSE(hero->name);
  EXPECT_EQ(hero->lvl, 1);
  EXPECT_EQ(hero->gold, Seed().start.gold);
  EXPECT_EQ(hero->inventorySize, Seed().start.inventorySize);
  const auto items = store_.Items("alice");
  EXPECT_EQ(items.size(), Seed().start.equipped.size() + Seed().start.items.size());
  EXPECT_EQ(std::count_if(items.begin(), items.end(), [](auto& i) { return i.equipped; }),
            static_cast<long>(Seed().start.equipped.size()));
  EXPECT_FALSE(store_.Explored("alice").empty());
  realm::Statement mail(db_.handle(), "SELECT COUNT(*) FROM game_mail WHERE account_id = ?");
  mail.Bind(1, "alice").Step();
  EXPECT_EQ(mail.Int(0), static_cast<std::int64_t>(Seed().welcomeMail.size()));
}

TEST_F(HeroStoreTest, ItemsOfAnotherAccountDoNotMove) {
  store_.CreateIfMissing("bob", "English", 1000);
  // A real id owned by bob, so the refusals below come from ownership and not from an unknown id.
  const auto bobs = store_.Items("bob").front();
  EXPECT_EQ(store_.MoveItem("alice", bobs.id, 5, false).status, MoveStatus::NotOwned);
  EXPECT_FALSE(store_.DeleteItem("alice", bobs.id));
  EXPECT_EQ(store_.Items("bob").front().cell, bobs.cell);
}

TEST_F(HeroStoreTest, BagMovesStayInsideTheBagAndSwapOccupants) {
  const auto buckler = ItemOf(1201);  // cell 0
  const auto hood = ItemOf(1301);     // cell 1
  const int size = Seed().start.inventorySize;
  struct Case {
    int cell;
    MoveStatus expected;
  };
  // The cases run in order on the same buckler. Both refusals sit just outside the range 0 to size
  // - 1, and the last case leaves the buckler in cell size - 1, which the swap below starts from.
  for (const Case c : {Case{-1, MoveStatus::CellOutOfRange}, Case{size, MoveStatus::CellOutOfRange},
                       Case{size - 1, MoveStatus::Moved}}) {
    EXPECT_EQ(store_.MoveItem("alice", buckler.id, c.cell, false).status, c.expected) << c.cell;
  }
  EXPECT_EQ(ById(buckler.id).cell, size - 1);
  // Onto the hood's cell: the hood takes the buckler's old cell.
  EXPECT_EQ(store_.MoveItem("alice", buckler.id, hood.cell, false).status, MoveStatus::Moved);
  EXPECT_EQ(ById(buckler.id).cell, hood.cell);
  // The hood lands where the buckler was just before this move, not in cell 0 where the buckler
  // began.
  EXPECT_EQ(ById(hood.id).cell, size - 1);
}

TEST_F(HeroStoreTest, PuttingOnReplacesTheWornItemOfTheSameSlot) {
  const auto staff = ItemOf(1101);  // two-handed, in the bag
  const auto sword = ItemOf(1002);  // worn in the right hand
  ASSERT_TRUE(sword.equipped);
  // A worn item has no bag cell, so the request passes -1 together with the equip flag.
  const auto r = store_.MoveItem("alice", staff.id, -1, true);
  EXPECT_EQ(r.status, MoveStatus::Moved);
  EXPECT_TRUE(r.equipmentChanged);
  EXPECT_TRUE(ById(staff.id).equipped);
  EXPECT_FALSE(ById(sword.id).equipped);
  EXPECT_EQ(ById(sword.id).cell, staff.cell);  // into the cell the staff left
  // Taking it off again is a plain move into a free cell.
  const auto off = store_.MoveItem("alice", staff.id, 10, false);
  EXPECT_TRUE(off.equipmentChanged);
  EXPECT_FALSE(ById(staff.id).equipped);
}

TEST_F(HeroStoreTest, RequirementsAboveTheHeroRefuseTheEquip) {
  // A level-10 crystal cleaver granted by hand: far beyond a new hero.
  realm::Statement add(db_.handle(),
                       "INSERT INTO game_items(account_id, template_id, cell, equipped, count) "
                       "VALUES('alice', 1008, 7, 0, 1)");
  // The row goes in by SQL, past the store's own rules, so the requirement check is first met when
  // the item is put on.
  add.Run();
  const auto cleaver = ItemOf(1008);
  EXPECT_EQ(store_.MoveItem("alice", cleaver.id, -1, true).status, MoveStatus::RequirementsNotMet);
  EXPECT_FALSE(ById(cleaver.id).equipped);
}

TEST_F(HeroStoreTest, ExploredCellsAreAddedInOrderAndNeverForgotten) {
  const auto before = store_.Explored("alice");
  // Four cells go in but only two are new: {5, 5} is repeated and before.front() is already known.
  // The list therefore grows by two, with {5, 5} ahead of {6, 5}.
  store_.AddExplored("alice", {{5, 5}, before.front(), {6, 5}, {5, 5}});
  const auto after = store_.Explored("alice");
  ASSERT_EQ(after.size(), before.size() + 2);
  EXPECT_EQ(after[before.size()], (Cell{5, 5}));
  EXPECT_EQ(after.back(), (Cell{6, 5}));
}

TEST_F(HeroStoreTest, SessionTokenBelongsOnlyToItsAccountAndTheLatestExchange) {
  Sessions sessions(db_.handle());
  const auto first = sessions.Issue("alice", 1);
  EXPECT_EQ(first.size(), 64u);
  EXPECT_TRUE(sessions.Belongs(first, "alice"));
  EXPECT_FALSE(sessions.Belongs(first, "bob"));
  // A second issue for the same account replaces the first token, which stops being accepted at
  // once.
  const auto second = sessions.Issue("alice", 2);
  EXPECT_NE(first, second);
  EXPECT_FALSE(sessions.Belongs(first, "alice"));
  EXPECT_TRUE(sessions.Belongs(second, "alice"));
  EXPECT_FALSE(sessions.Belongs("", "alice"));
  // The database keeps only a digest.
  realm::Statement q(db_.handle(), "SELECT COUNT(*) FROM game_sessions WHERE token_hash = ?");
  // Searching by the token itself finds no row, although Belongs has just accepted that same
  // token.
  q.Bind(1, second).Step();
  EXPECT_EQ(q.Int(0), 0);
}
