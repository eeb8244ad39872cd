// The rules of the game events on a real database: the daily calendar, quests counted from
// battles and renewed each day, chests (keys, crystals, free timers), the video payout's cooldown
// and premium purchases. Each claim pays once.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "realm/game/Content.h"
#include "realm/game/HeroStore.h"
#include "realm/game/Mailbox.h"
#include "realm/game/Rewards.h"
#include "realm/game/Schema.h"
#include "realm/game/Sessions.h"
#include "realm/server/Database.h"
#include "realm/server/Statement.h"

namespace fs = std::filesystem;
using namespace realm::game;

namespace {

// The local static loads the seed data on the first call and keeps it for the whole run, so all
// tests share one read-only copy. The event ids, prices and payouts asserted below come from those
// data files; changing the data means changing the expected numbers here.
const Content& Seed() {
  static const Content c = LoadContent(fs::path(VELMORA_SOURCE_DIR) / "realm" / "data");
  return c;
}

// The integer division drops the time of day: 1'700'000'000 / 86400 gives day 19675, whose
// midnight is 1'699'920'000, and the added hour makes it 1'699'923'600. Tests can thus step a few
// seconds back, or up to 23 hours less a second ahead, without leaving the realm day.
constexpr std::int64_t kStart = 1'700'000'000 / kDaySeconds * kDaySeconds + 3600;  // 01:00

// GoogleTest builds a new fixture for each test, so each one starts with its own database file and
// two fresh heroes. Tests drive `rewards_` with explicit times instead of a clock, and check the
// outcome by reading the hero's row back through Column or Keys.
class RewardRulesTest : public testing::Test {
 protected:
  // The comma expression creates the directory before the database file is opened inside it, and
  // the random suffix keeps parallel test processes apart. Mailbox, HeroStore and Rewards are
  // built before the migrations in the body run, so their construction must not need any table.
  RewardRulesTest()
      : dir_(fs::temp_directory_path() /
             ("velmora-rewards-" + std::to_string(std::random_device{}()))),
        db_((fs::create_directories(dir_), dir_ / "realm.db")),
        mailbox_(db_.handle()),
        store_(db_.handle(), Seed(), mailbox_),
        rewards_(db_.handle(), Seed()) {
    realm::Migrate(db_.handle(), kModuleName, SchemaSteps());
    realm::Migrate(db_.handle(), kRewardsModuleName, RewardSchemaSteps());
    // Heroes can be created only now, after both migrations. Bob exists so that tests can show
    // what one account does leaves the other alone.
    store_.CreateIfMissing("alice", "English", kStart);
    store_.CreateIfMissing("bob", "English", kStart);
  }
  ~RewardRulesTest() override { fs::remove_all(dir_); }

  // The column name is spliced into the SQL because SQLite cannot bind identifiers, so pass
  // literals from the test itself. An account without a hero reads as -1, which no balance
  // expected here equals.
  std::int64_t Column(const char* column, const char* account = "alice") {
    realm::Statement q(db_.handle(),
                       std::string("SELECT ") + column + " FROM game_heroes WHERE account_id = ?");
    q.Bind(1, account);
    return q.Step() ? q.Int(0) : -1;
  }
  // Writes straight to alice's row, past the game rules; bob's balances cannot be set this way.
  void SetColumn(const char* column, std::int64_t v) {
    realm::Statement(db_.handle(),
                     std::string("UPDATE game_heroes SET ") + column + " = ? WHERE account_id = ?")
        .Bind(1, v)
        .Bind(2, "alice")
        .Run();
  }
  // Reads through the store rather than by SQL; a consumable she has no entry for counts as 0.
  std::int64_t Keys(std::int64_t consumable) {
    for (const auto& [id, count] : store_.Consumables("alice"))
      if (id == consumable) return count;
    return 0;
  }
  // Sets the count, it does not add: on a conflict the new number replaces the old one. Giving 0
  // therefore wipes what an earlier step left, which the chest cases rely on.
  void GiveKeys(std::int64_t consumable, int count) {
    realm::Statement(db_.handle(),
                     "INSERT INTO game_consumables(account_id, consumable_id, count) VALUES(?, ?, "
                     "?) ON CONFLICT(account_id, consumable_id) DO UPDATE SET count = "
                     "excluded.count")
        .Bind(1, "alice")
        .Bind(2, consumable)
        .Bind(3, count)
        .Run();
  }
  // The player's event of that definition as the lists give it.
  velmora::PlayerGameEvent Event(std::int64_t defId, int kind, std::int64_t now) {
    // The lists are asked anew at `now`, so the same definition can come back with another id on
    // another day. Callers need `e.id`, the player's own event, for Submit and OpenChest; `defId`
    // only names the definition. If nothing matches, the failure is recorded and an empty event
    // returned, so the test runs on.
    for (const auto& e : rewards_.ByKind("alice", kind, now))
      if (e.gameEvent && e.gameEvent->id == defId) return e;
    ADD_FAILURE() << "no event " << defId;
    return {};
  }
  // The progress of event `defId` among the player's events of that type.
  int Progress(std::int64_t defId, int type, std::int64_t now, const char* account = "alice") {
    // Unlike Event, this searches by type, for quests and achievements, and can look at another
    // account. A missing event gives -1 besides the failure, so it is not mistaken for a progress
    // of 0.
    for (const auto& e : rewards_.ByType(account, type, now))
      if (e.gameEvent && e.gameEvent->id == defId) return e.currentConditionCount;
    ADD_FAILURE() << "no event " << defId;
    return -1;
  }
  // The lookup goes by account and salt: the tests below find salts recorded as Moment or Session
  // through it too, although it asks with Account.
  bool Used(const char* account, const std::string& salt) {
    return rewards_.SaltUsed(account, {{salt, PayloadScope::Account}});
  }
  // Each round reports a separate battle that alice wins against one monster. The defaults,
  // monster 1 at location 10, suit the general win quests; the boss quest needs other values.
  void WinAgainstBeasts(int times, std::int64_t now, std::int64_t monster = 1,
                        std::int64_t location = 10) {
    for (int i = 0; i < times; ++i) {
      BattleEnded e;
      // The monster's side is listed as a player too, for example "npc-1-1", while `winners` names
      // alice alone.
      e.players = {"alice", "npc-" + std::to_string(monster) + "-1"};
      e.winners = {"alice"};
      e.monsters = {monster};
      e.locationId = location;
      rewards_.CountBattle(e, now);
    }
  }

  // Members are built in this order, and each later one takes something from an earlier one: the
  // file path, the database handle, the mailbox. Reordering them would hand out objects that are
  // not built yet.
  fs::path dir_;
  realm::Database db_;
  Mailbox mailbox_;
  HeroStore store_;
  Rewards rewards_;
};

// These are kinds, for ByKind; the next line holds types, for ByType. The two numberings are
// separate, so a value from one must not be passed to the other lookup.
constexpr int kDaily = 5, kChest = 4, kNpcWin = 11;
constexpr int kQuest = 3, kAchievement = 2;

// Walks one list of claims through a shared calendar, so each step depends on the ones before it.
// The times are not in order: the fifth step goes back to just before midnight after a refusal on
// the next day, which works because a refused claim leaves the calendar as it was.
TEST_F(RewardRulesTest, DailyCalendarPaysOneDayPerRealmDayInOrder) {
  struct Step {
    int day;              // calendar day claimed
    std::int64_t at;      // seconds after the start
    std::string refusal;  // "" when paid
  };
  const std::vector<Step> steps = {
      {1, 0, ""},
      {1, 60, "already_claimed"},
      {2, 60, "claimed_today"},                      // same realm day
      {3, kDaySeconds, "earlier_day"},               // day 2 first
      {2, kDaySeconds - 3600 - 1, "claimed_today"},  // 23:59:59, still the same day
      {2, kDaySeconds, ""},
      {3, 2 * kDaySeconds, ""},
  };
  for (const Step& s : steps) {
    const std::int64_t now = kStart + s.at;
    const auto e = Event(s.day, kDaily, now);
    // Taken before the claim, so that the refused branch can compare against it.
    const auto gold = Column("gold");
    const auto out = rewards_.Submit("alice", e.id, now);
    if (s.refusal.empty()) {
      EXPECT_TRUE(out.value) << "day " << s.day;
    } else {
      // Must be an ASSERT, since the next line dereferences the refusal.
      ASSERT_TRUE(out.refusal) << "day " << s.day << " at " << s.at;
      EXPECT_EQ(out.refusal->code, s.refusal);
      EXPECT_EQ(Column("gold"), gold) << "a refused claim pays nothing";
    }
  }
  // Days already paid stay finished while the round is still running, here after days 1 to 3.
  EXPECT_TRUE(Event(1, kDaily, kStart + 2 * kDaySeconds).finished);
}

TEST_F(RewardRulesTest, FinishedCalendarStartsAgainTheNextDay) {
  std::int64_t now = kStart;
  // `now` moves on after each claim, so day 1 is claimed at the start and day 7 six days later.
  // When the loop ends, `now` is seven days after the start, the first day on which a new round
  // may begin.
  for (int day = 1; day <= 7; ++day, now += kDaySeconds)
    ASSERT_TRUE(rewards_.Submit("alice", Event(day, kDaily, now).id, now).value) << day;
  // Day 7 was claimed at now - 1 day: on the same day everything reads claimed.
  EXPECT_TRUE(Event(1, kDaily, now - kDaySeconds).finished);
  // The event is fetched again for the new day instead of reusing an earlier one, as both its
  // finished flag and its id are read as of `now`.
  const auto fresh = Event(1, kDaily, now);
  EXPECT_FALSE(fresh.finished);
  EXPECT_TRUE(rewards_.Submit("alice", fresh.id, now).value);
}

// Follows definition 21, which needs three wins, from two wins through the claim to the next day,
// and checks on the way what else the same battles and the claim count into.
TEST_F(RewardRulesTest, BattleWinsCompleteTheDailyQuestWhichPaysOnceAndRenews) {
  const std::int64_t now = kStart;
  WinAgainstBeasts(2, now);
  auto quest = Event(21, kNpcWin, now);
  EXPECT_EQ(quest.currentConditionCount, 2);
  // Submitting short of the goal is done twice on purpose: the first refusal must leave the quest
  // open, or the claim after the third win would fail.
  ASSERT_TRUE(rewards_.Submit("alice", quest.id, now).refusal);
  EXPECT_EQ(rewards_.Submit("alice", quest.id, now).refusal->code, "not_reached");

  // The quest fetched after two wins is still the one to claim; its id does not change as progress
  // grows. The balances are read after the battle, so only the claim's 2 crystals and 60 gold show
  // in the difference.
  WinAgainstBeasts(1, now);
  const auto crystals = Column("crystals");
  const auto gold = Column("gold");
  EXPECT_TRUE(rewards_.Submit("alice", quest.id, now).value);
  EXPECT_EQ(Column("crystals"), crystals + 2);
  EXPECT_EQ(Column("gold"), gold + 60);
  const auto again = rewards_.Submit("alice", quest.id, now);
  ASSERT_TRUE(again.refusal);
  EXPECT_EQ(again.refusal->code, "already_claimed");
  EXPECT_EQ(Column("crystals"), crystals + 2);

  // The title quest counted the claim.
  EXPECT_EQ(Event(20, 1, now).currentConditionCount, 1);
  // The achievement counted all three wins; bob's progress is his own.
  EXPECT_EQ(Event(40, kNpcWin, now).currentConditionCount, 3);
  for (const auto& e : rewards_.ByKind("bob", kNpcWin, now)) EXPECT_EQ(e.currentConditionCount, 0);

  // The next realm day brings a fresh quest; yesterday's id is over.
  const auto tomorrow = Event(21, kNpcWin, now + kDaySeconds);
  // A daily quest gets a new id each realm day, whereas achievement 40 keeps its three wins over
  // midnight.
  EXPECT_NE(tomorrow.id, quest.id);
  EXPECT_EQ(tomorrow.currentConditionCount, 0);
  EXPECT_EQ(Event(40, kNpcWin, now + kDaySeconds).currentConditionCount, 3);
}

TEST_F(RewardRulesTest, LossesAndOtherPlacesCountOnlyWhereTheQuestSays) {
  const std::int64_t now = kStart;
  // `winners` stays empty, which is what makes this a loss for alice: the win quest ignores it and
  // the battle quest, definition 22, counts it.
  BattleEnded lost;
  lost.players = {"alice"};
  lost.monsters = {1};
  lost.locationId = 10;
  rewards_.CountBattle(lost, now);
  EXPECT_EQ(Event(21, kNpcWin, now).currentConditionCount, 0) << "a loss is not a win";
  EXPECT_EQ(Event(22, 7, now).currentConditionCount, 1) << "but it is a battle fought";
  // The boss quest wants monster 101 at location 14.
  WinAgainstBeasts(1, now, 1, 14);
  // The place matched but the monster did not, and one of the two is not enough. Had the quest
  // looked at the location alone, it would read 1 here.
  EXPECT_EQ(Event(30, 12, now).currentConditionCount, 0);
}

// Each row tries one way of opening one chest, with balances set exactly at or just below what it
// needs. Chest 50 takes three keys or eight hours, chest 51 a day, chest 52 is never free, and
// chest 54 costs 120 crystals.
TEST_F(RewardRulesTest, ChestOpeningsByKeysCrystalsAndFreeTimer) {
  struct Case {
    const char* name;
    std::int64_t def;
    bool isFree, isBuy;
    int keys, crystals;
    // A free opening passes slightly early: for chest 50, 61 seconds before the eight hours are up
    // is refused, while 40 seconds before is paid.
    std::int64_t after;  // seconds after the chest was first listed
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"NormalFreeTooEarly", 50, true, false, 0, 0, 8 * 3600 - 61, "not_free_yet"},
      {"NormalFreeUnderAMinuteLeft", 50, true, false, 0, 0, 8 * 3600 - 40, ""},
      {"MagicFreeAfter8h", 51, true, false, 0, 0, 8 * 3600, "not_free_yet"},
      {"MagicFreeAfter24h", 51, true, false, 0, 0, 24 * 3600, ""},
      {"UniqueNeverFree", 52, true, false, 0, 0, 100 * 3600, "never_free"},
      {"KeysTooFew", 50, false, false, 2, 0, 0, "not_enough_keys"},
      {"KeysEnough", 50, false, false, 3, 0, 0, ""},
      {"CrystalsTooFew", 54, false, true, 0, 119, 0, "not_enough_crystals"},
      {"CrystalsEnough", 54, false, true, 0, 120, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, timers from earlier rows would carry over, as a successful opening restarts
    // them. Listing the chest on the next line starts a new timer at kStart, from which `after` is
    // counted.
    realm::Statement(db_.handle(), "DELETE FROM game_chest_timers").Run();
    const auto e = Event(c.def, kChest, kStart);
    const std::int64_t key = e.gameEvent->consumables_id;
    GiveKeys(key, c.keys);
    SetColumn("crystals", c.crystals);
    const auto out = rewards_.OpenChest("alice", e.id, c.isFree, c.isBuy, kStart + c.after, {});
    if (c.refusal.empty()) {
      ASSERT_TRUE(out.value);
      // An opening hands out one entry for each reward the chest defines, however it was paid for.
      EXPECT_EQ(out.value->size(), e.gameEvent->rewards->size());
      // The epic chest pays 25 crystals of its own.
      if (c.isBuy) {
        // With the 120 crystals of the passing row: 120 - 120 + 25 leaves 25.
        EXPECT_EQ(Column("crystals"), c.crystals - e.gameEvent->cost + 25);
      }
      if (!c.isFree && !c.isBuy) {
        // Three keys less the three needed leaves 0; the keys are really spent, not just checked.
        EXPECT_EQ(Keys(key), c.keys - e.gameEvent->conditionCount);
      }
    } else {
      ASSERT_TRUE(out.refusal);
      EXPECT_EQ(out.refusal->code, c.refusal);
      // A refusal must take neither keys nor crystals, whichever way of paying was tried.
      EXPECT_EQ(Keys(key), c.keys);
      EXPECT_EQ(Column("crystals"), c.crystals);
    }
  }
}

// Listing the chest at kStart sets its first free time to eight hours later. The keys opening at
// six hours moves that to fourteen, so the try at eight, which the first timer would have allowed,
// is refused and the one at fourteen passes.
TEST_F(RewardRulesTest, AnOpeningRestartsTheFreeTimer) {
  const auto e = Event(50, kChest, kStart);
  // Consumable 1 is chest 50's key, and three is the exact price; with fewer the opening below
  // would be refused.
  GiveKeys(1, 3);
  // Opened with keys two hours before the free time: a fresh 8 hours from now.
  const std::int64_t at = kStart + 6 * 3600;
  ASSERT_TRUE(rewards_.OpenChest("alice", e.id, false, false, at, {}).value);
  ASSERT_TRUE(rewards_.OpenChest("alice", e.id, true, false, kStart + 8 * 3600, {}).refusal);
  EXPECT_TRUE(rewards_.OpenChest("alice", e.id, true, false, at + 8 * 3600, {}).value);
  EXPECT_TRUE(rewards_.OpenChest("alice", e.id, true, false, at + 8 * 3600 + 1, {}).refusal)
      << "a free opening is once per timer";
}

// Event ids belong to one account: bob gets a 404 for alice's, the same answer as for an id that
// is no chest. Alice submitting her own chest gets a 400 instead, because the event is hers but of
// the wrong kind.
TEST_F(RewardRulesTest, ChestsAndClaimsOfAnotherPlayerAreRefused) {
  const auto mine = Event(50, kChest, kStart);
  // Alice could pay for this chest, so a charge made to the owner by mistake would show in the
  // count of 3 checked below.
  GiveKeys(1, 3);
  EXPECT_EQ(rewards_.OpenChest("bob", mine.id, false, false, kStart, {}).refusal->status, 404);
  EXPECT_EQ(rewards_.Submit("bob", Event(1, kDaily, kStart).id, kStart).refusal->status, 404);
  EXPECT_EQ(Keys(1), 3);
  // A quest id is not a chest, and a chest is not claimed as a quest.
  EXPECT_EQ(rewards_.OpenChest("alice", Event(1, kDaily, kStart).id, false, false, kStart, {})
                .refusal->status,
            404);
  EXPECT_EQ(rewards_.Submit("alice", mine.id, kStart).refusal->status, 400);
}

// The cooldown ends exactly kVideoCooldownSeconds after the last payout: one second earlier is a
// 429. The refused try does not start it again, or the payout at the full cooldown would fail.
TEST_F(RewardRulesTest, VideoPaysTwentyFiveCrystalsOncePerCooldown) {
  const auto crystals = Column("crystals");
  EXPECT_TRUE(rewards_.VideoPayout("alice", kStart, {}).value);
  EXPECT_EQ(Column("crystals"), crystals + 25);
  const auto early = rewards_.VideoPayout("alice", kStart + kVideoCooldownSeconds - 1, {});
  ASSERT_TRUE(early.refusal);
  EXPECT_EQ(early.refusal->status, 429);
  EXPECT_EQ(Column("crystals"), crystals + 25);
  EXPECT_TRUE(rewards_.VideoPayout("alice", kStart + kVideoCooldownSeconds, {}).value);
  EXPECT_TRUE(rewards_.VideoPayout("bob", kStart, {}).value) << "each account its own cooldown";
}

// There are three outcomes: bought, answered with false when the crystals fall short, and refused
// with 400 when that duration is not sold, whatever the balance.
TEST_F(RewardRulesTest, PremiumIsBoughtForTheSoldDurationsAndAddsUp) {
  struct Case {
    int days, crystals;
    bool bought;
    int refusalStatus;  // 0: answered
  };
  // One day costs 10 crystals, seven cost 50 and thirty cost 180; the rows give exactly that, so
  // the balance ends at 0. Three days with 24 crystals is a sold duration she cannot afford. Zero
  // and negative days are refused like any unsold number.
  const std::vector<Case> cases = {{1, 10, true, 0},     {3, 24, false, 0},    {7, 50, true, 0},
                                   {30, 180, true, 0},   {2, 999, false, 400}, {0, 999, false, 400},
                                   {-7, 999, false, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    // Clears the premium of the row before. Purchases add up, so otherwise the expected time left
    // would include it.
    realm::Statement(db_.handle(), "DELETE FROM game_reward_state").Run();
    SetColumn("crystals", c.crystals);
    const auto out = rewards_.BuyPremium("alice", c.days, kStart, {});
    if (c.refusalStatus) {
      ASSERT_TRUE(out.refusal);
      EXPECT_EQ(out.refusal->status, c.refusalStatus);
    } else {
      ASSERT_TRUE(out.value);
      EXPECT_EQ(*out.value, c.bought);
    }
    const auto p = rewards_.PremiumOf("alice", kStart);
    EXPECT_EQ(p.active, c.bought);
    // Despite its name `endDays` holds minutes: seven days read as 7 * 1440 = 10080.
    EXPECT_EQ(p.endDays, c.bought ? c.days * 1440 : 0);
    EXPECT_EQ(Column("crystals"), c.bought ? 0 : c.crystals);
  }
  // A second purchase adds to the time left; the time runs on the realm's clock.
  SetColumn("crystals", 20);
  // The 20 crystals set above pay for exactly two single days, the second bought an hour into the
  // first.
  ASSERT_TRUE(*rewards_.BuyPremium("alice", 1, kStart, {}).value);
  ASSERT_TRUE(*rewards_.BuyPremium("alice", 1, kStart + 3600, {}).value);
  // Two days bought less the hour already used: 2880 - 60 = 2820 minutes. Had the second purchase
  // started from its own moment, it would read 1440.
  EXPECT_EQ(rewards_.PremiumOf("alice", kStart + 3600).endDays, 2 * 1440 - 60);
  EXPECT_EQ(rewards_.PremiumOf("alice", kStart + 2 * kDaySeconds - 30).endDays, 1)
      << "a part of a minute left counts as a minute";
  // The end itself is no longer premium: the last second that counts is the one before it.
  EXPECT_FALSE(rewards_.PremiumOf("alice", kStart + 2 * kDaySeconds).active);
}

TEST_F(RewardRulesTest, SignInsCountOncePerRealmDayIntoDailyWeeklyAndLifelongEvents) {
  // 25: sign in today (daily), 32: on 5 days this week (weekly), 45: on 30 days (achievement).
  // The start is realm day 19675; the realm's week (day / 7) turns at day 19677.
  struct SignIn {
    std::int64_t at;  // seconds after the start
    int daily, weekly, lifelong;
  };
  const std::vector<SignIn> steps = {
      {0, 1, 1, 1},
      {3600, 1, 1, 1},                    // the same day again counts nothing
      {kDaySeconds - 3600 - 1, 1, 1, 1},  // 23:59:59 of that day
      {kDaySeconds - 3600, 1, 2, 2},      // midnight: a new daily quest, counted at once
      {2 * kDaySeconds, 1, 1, 3},         // a new week starts again at 1
  };
  for (const SignIn& s : steps) {
    SCOPED_TRACE(s.at);
    const std::int64_t now = kStart + s.at;
    // The login is counted before any list is asked for on the new day, so counting has to bring
    // up that day's quests itself.
    rewards_.CountLogin("alice", now);
    EXPECT_EQ(Progress(25, kQuest, now), s.daily);
    // Days 19675 and 19676 divide by 7 to 2810 and day 19677 to 2811, so the third sign-in day
    // falls in a new week: the weekly count drops from 2 to 1 while the lifelong one goes on to 3.
    EXPECT_EQ(Progress(32, kQuest, now), s.weekly);
    EXPECT_EQ(Progress(45, kAchievement, now), s.lifelong);
  }
  EXPECT_EQ(Progress(45, kAchievement, kStart, "bob"), 0) << "each account counts its own";
  // The reached daily quest pays once.
  const std::int64_t now = kStart + 2 * kDaySeconds;
  const auto gold = Column("gold");
  // Event searches by kind, so the id is picked from the type list by hand. It stays 0 if the
  // quest is not listed, and the claim below then fails.
  std::int64_t id = 0;
  for (const auto& e : rewards_.ByType("alice", kQuest, now))
    if (e.gameEvent && e.gameEvent->id == 25) id = e.id;
  ASSERT_TRUE(rewards_.Submit("alice", id, now).value);
  EXPECT_EQ(Column("gold"), gold + 20);
  EXPECT_EQ(rewards_.Submit("alice", id, now).refusal->code, "already_claimed");
}

// Each purchase counts into the daily and the lifelong event, but template 1001 leaves the plate
// event at 0, and only the two purchases of 1504 raise it, to 2.
TEST_F(RewardRulesTest, PurchasesCountIntoTheirEventsAndANamedItemOnlyIntoItsOwn) {
  struct Purchase {
    std::int64_t templateId;
    int daily, lifelong, plate;  // 26: one today, 46: 25 in all, 47: Bastion Plate 1504
  };
  // A reached quest counts on until it is claimed (it may show 3 of 1).
  const std::vector<Purchase> steps = {{1001, 1, 1, 0}, {1504, 2, 2, 1}, {1504, 3, 3, 2}};
  for (const Purchase& p : steps) {
    SCOPED_TRACE(p.templateId);
    rewards_.CountPurchase("alice", p.templateId, kStart);
    EXPECT_EQ(Progress(26, kQuest, kStart), p.daily);
    EXPECT_EQ(Progress(46, kAchievement, kStart), p.lifelong);
    EXPECT_EQ(Progress(47, kAchievement, kStart), p.plate);
  }
  std::int64_t id = 0;
  for (const auto& e : rewards_.ByType("alice", kQuest, kStart))
    if (e.gameEvent && e.gameEvent->id == 26) id = e.id;
  ASSERT_TRUE(rewards_.Submit("alice", id, kStart).value);
  // Read after the claim rather than written as a number, so the test fixes only that a later
  // purchase does not move it.
  const int claimed = Progress(26, kQuest, kStart);
  rewards_.CountPurchase("alice", 1001, kStart);
  EXPECT_EQ(Progress(26, kQuest, kStart), claimed) << "a claimed quest counts no further";
  EXPECT_EQ(Progress(26, kQuest, kStart + kDaySeconds), 0) << "tomorrow's quest starts at 0";
  EXPECT_EQ(Progress(46, kAchievement, kStart, "bob"), 0);
}

TEST_F(RewardRulesTest, UsedPayloadsAreDroppedOnceTheyCanNoLongerPass) {
  // Both sessions are issued before any payload is used, because a Session salt is kept for as
  // long as the session it was used under is the account's current one.
  realm::game::Sessions sessions(db_.handle());
  sessions.Issue("alice", kStart - 10);
  sessions.Issue("bob", kStart - 10);
  SetColumn("crystals", 100);
  // A video payout proves a moment and the session; premium proves the account.
  ASSERT_TRUE(rewards_
                  .VideoPayout("alice", kStart,
                               {{"moment", PayloadScope::Moment}, {"token", PayloadScope::Session}})
                  .value);
  ASSERT_TRUE(rewards_.BuyPremium("alice", 1, kStart, {{"account", PayloadScope::Account}}).value);
  // Bob never signs in again, so his salt shows that alice's new session drops only her own.
  ASSERT_TRUE(rewards_.VideoPayout("bob", kStart, {{"bob-token", PayloadScope::Session}}).value);
  // A salt stored by an older realm, before salts carried what they proved, is kept.
  realm::Statement(db_.handle(),
                   "INSERT INTO game_used_payloads(account_id, salt, used_at) VALUES('alice', "
                   "'old', 0)")
      .Run();

  // The steps run in order on the same table, and what is pruned does not come back, so a flag
  // that has turned false stays false in the rows after it.
  struct Step {
    const char* what;
    std::function<void()> then;
    bool moment, token, account, bobToken, old;  // still remembered afterwards
  };
  const std::vector<Step> steps = {
      {"just inside the moment's window",
       [&] { rewards_.PruneUsedPayloads(kStart + 2 * kPayloadClockSkewSeconds - 1); }, true, true,
       true, true, true},
      {"the moment can no longer pass",
       [&] { rewards_.PruneUsedPayloads(kStart + 2 * kPayloadClockSkewSeconds); }, false, true,
       true, true, true},
      {"alice signs in again: her old token can no longer pass",
       [&] {
         sessions.Issue("alice", kStart + 3600);
         rewards_.PruneUsedPayloads(kStart + 3600);
       },
       false, false, true, true, true},
      {"a day later the account's own payload is still remembered",
       [&] { rewards_.PruneUsedPayloads(kStart + kDaySeconds); }, false, false, true, true, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.then();
    EXPECT_EQ(Used("alice", "moment"), s.moment);
    EXPECT_EQ(Used("alice", "token"), s.token);
    EXPECT_EQ(Used("alice", "account"), s.account);
    EXPECT_EQ(Used("bob", "bob-token"), s.bobToken);
    EXPECT_EQ(Used("alice", "old"), s.old);
  }
}

TEST_F(RewardRulesTest, RecordingAPayloadPrunesTheStaleOnesInTheSameTransaction) {
  ASSERT_TRUE(rewards_.VideoPayout("alice", kStart, {{"first", PayloadScope::Moment}}).value);
  // This time must be late enough for both limits: the first moment has to be out of its window,
  // and the video cooldown has to be over, or the second payout would be refused and prune
  // nothing.
  const std::int64_t later = kStart + 2 * kPayloadClockSkewSeconds;
  // A refused payout changes nothing, the table included.
  ASSERT_TRUE(rewards_.VideoPayout("alice", kStart + 1, {{"early", PayloadScope::Moment}}).refusal);
  EXPECT_TRUE(Used("alice", "first"));
  // A refused payout must not use up its payload either.
  EXPECT_FALSE(Used("alice", "early"));
  ASSERT_TRUE(rewards_.VideoPayout("alice", later, {{"second", PayloadScope::Moment}}).value);
  EXPECT_FALSE(Used("alice", "first")) << "dropped when the next payload was recorded";
  EXPECT_TRUE(Used("alice", "second"));
}

}  // namespace
