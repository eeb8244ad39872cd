// The rules of the game events on a real database: the daily calendar, quests counted from
// battles and renewed each day, chests (keys, crystals, free timers), the video payout's cooldown
// and premium purchases. Each claim pays once.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "realm/game/Content.h"
#include "realm/game/HeroStore.h"
#include "realm/game/Mailbox.h"
#include "realm/game/Rewards.h"
#include "realm/game/Schema.h"
#include "realm/server/Database.h"
#include "realm/server/Statement.h"

namespace fs = std::filesystem;
using namespace realm::game;

namespace {

const Content& Seed() {
  static const Content c = LoadContent(fs::path(VELMORA_SOURCE_DIR) / "realm" / "data");
  return c;
}

constexpr std::int64_t kStart = 1'700'000'000 / kDaySeconds * kDaySeconds + 3600;  // 01:00

class RewardRulesTest : public testing::Test {
 protected:
  RewardRulesTest()
      : dir_(fs::temp_directory_path() /
             ("velmora-rewards-" + std::to_string(std::random_device{}()))),
        db_((fs::create_directories(dir_), dir_ / "realm.db")),
        mailbox_(db_.handle()),
        store_(db_.handle(), Seed(), mailbox_),
        rewards_(db_.handle(), Seed()) {
    realm::Migrate(db_.handle(), kModuleName, SchemaSteps());
    store_.CreateIfMissing("alice", "English", kStart);
    store_.CreateIfMissing("bob", "English", kStart);
  }
  ~RewardRulesTest() override { fs::remove_all(dir_); }

  std::int64_t Column(const char* column, const char* account = "alice") {
    realm::Statement q(db_.handle(),
                       std::string("SELECT ") + column + " FROM game_heroes WHERE account_id = ?");
    q.Bind(1, account);
    return q.Step() ? q.Int(0) : -1;
  }
  void SetColumn(const char* column, std::int64_t v) {
    realm::Statement(db_.handle(),
                     std::string("UPDATE game_heroes SET ") + column + " = ? WHERE account_id = ?")
        .Bind(1, v)
        .Bind(2, "alice")
        .Run();
  }
  std::int64_t Keys(std::int64_t consumable) {
    for (const auto& [id, count] : store_.Consumables("alice"))
      if (id == consumable) return count;
    return 0;
  }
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
    for (const auto& e : rewards_.ByKind("alice", kind, now))
      if (e.gameEvent && e.gameEvent->id == defId) return e;
    ADD_FAILURE() << "no event " << defId;
    return {};
  }
  void WinAgainstBeasts(int times, std::int64_t now, std::int64_t monster = 1,
                        std::int64_t location = 10) {
    for (int i = 0; i < times; ++i) {
      BattleEnded e;
      e.players = {"alice", "npc-" + std::to_string(monster) + "-1"};
      e.winners = {"alice"};
      e.monsters = {monster};
      e.locationId = location;
      rewards_.CountBattle(e, now);
    }
  }

  fs::path dir_;
  realm::Database db_;
  Mailbox mailbox_;
  HeroStore store_;
  Rewards rewards_;
};

constexpr int kDaily = 5, kChest = 4, kNpcWin = 11;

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
    const auto gold = Column("gold");
    const auto out = rewards_.Submit("alice", e.id, now);
    if (s.refusal.empty()) {
      EXPECT_TRUE(out.value) << "day " << s.day;
    } else {
      ASSERT_TRUE(out.refusal) << "day " << s.day << " at " << s.at;
      EXPECT_EQ(out.refusal->code, s.refusal);
      EXPECT_EQ(Column("gold"), gold) << "a refused claim pays nothing";
    }
  }
  EXPECT_TRUE(Event(1, kDaily, kStart + 2 * kDaySeconds).finished);
}

TEST_F(RewardRulesTest, FinishedCalendarStartsAgainTheNextDay) {
  std::int64_t now = kStart;
  for (int day = 1; day <= 7; ++day, now += kDaySeconds)
    ASSERT_TRUE(rewards_.Submit("alice", Event(day, kDaily, now).id, now).value) << day;
  // Day 7 was claimed at now - 1 day: on the same day everything reads claimed.
  EXPECT_TRUE(Event(1, kDaily, now - kDaySeconds).finished);
  const auto fresh = Event(1, kDaily, now);
  EXPECT_FALSE(fresh.finished);
  EXPECT_TRUE(rewards_.Submit("alice", fresh.id, now).value);
}

TEST_F(RewardRulesTest, BattleWinsCompleteTheDailyQuestWhichPaysOnceAndRenews) {
  const std::int64_t now = kStart;
  WinAgainstBeasts(2, now);
  auto quest = Event(21, kNpcWin, now);
  EXPECT_EQ(quest.currentConditionCount, 2);
  ASSERT_TRUE(rewards_.Submit("alice", quest.id, now).refusal);
  EXPECT_EQ(rewards_.Submit("alice", quest.id, now).refusal->code, "not_reached");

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
  EXPECT_NE(tomorrow.id, quest.id);
  EXPECT_EQ(tomorrow.currentConditionCount, 0);
  EXPECT_EQ(Event(40, kNpcWin, now + kDaySeconds).currentConditionCount, 3);
}

TEST_F(RewardRulesTest, LossesAndOtherPlacesCountOnlyWhereTheQuestSays) {
  const std::int64_t now = kStart;
  BattleEnded lost;
  lost.players = {"alice"};
  lost.monsters = {1};
  lost.locationId = 10;
  rewards_.CountBattle(lost, now);
  EXPECT_EQ(Event(21, kNpcWin, now).currentConditionCount, 0) << "a loss is not a win";
  EXPECT_EQ(Event(22, 7, now).currentConditionCount, 1) << "but it is a battle fought";
  // The boss quest wants monster 101 at location 14.
  WinAgainstBeasts(1, now, 1, 14);
  EXPECT_EQ(Event(30, 12, now).currentConditionCount, 0);
}

TEST_F(RewardRulesTest, ChestOpeningsByKeysCrystalsAndFreeTimer) {
  struct Case {
    const char* name;
    std::int64_t def;
    bool isFree, isBuy;
    int keys, crystals;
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
    realm::Statement(db_.handle(), "DELETE FROM game_chest_timers").Run();
    const auto e = Event(c.def, kChest, kStart);
    const std::int64_t key = e.gameEvent->consumables_id;
    GiveKeys(key, c.keys);
    SetColumn("crystals", c.crystals);
    const auto out = rewards_.OpenChest("alice", e.id, c.isFree, c.isBuy, kStart + c.after, {});
    if (c.refusal.empty()) {
      ASSERT_TRUE(out.value);
      EXPECT_EQ(out.value->size(), e.gameEvent->rewards->size());
      // The epic chest pays 25 crystals of its own.
      if (c.isBuy) {
        EXPECT_EQ(Column("crystals"), c.crystals - e.gameEvent->cost + 25);
      }
      if (!c.isFree && !c.isBuy) {
        EXPECT_EQ(Keys(key), c.keys - e.gameEvent->conditionCount);
      }
    } else {
      ASSERT_TRUE(out.refusal);
      EXPECT_EQ(out.refusal->code, c.refusal);
      EXPECT_EQ(Keys(key), c.keys);
      EXPECT_EQ(Column("crystals"), c.crystals);
    }
  }
}

TEST_F(RewardRulesTest, AnOpeningRestartsTheFreeTimer) {
  const auto e = Event(50, kChest, kStart);
  GiveKeys(1, 3);
  // Opened with keys two hours before the free time: a fresh 8 hours from now.
  const std::int64_t at = kStart + 6 * 3600;
  ASSERT_TRUE(rewards_.OpenChest("alice", e.id, false, false, at, {}).value);
  ASSERT_TRUE(rewards_.OpenChest("alice", e.id, true, false, kStart + 8 * 3600, {}).refusal);
  EXPECT_TRUE(rewards_.OpenChest("alice", e.id, true, false, at + 8 * 3600, {}).value);
  EXPECT_TRUE(rewards_.OpenChest("alice", e.id, true, false, at + 8 * 3600 + 1, {}).refusal)
      << "a free opening is once per timer";
}

TEST_F(RewardRulesTest, ChestsAndClaimsOfAnotherPlayerAreRefused) {
  const auto mine = Event(50, kChest, kStart);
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

TEST_F(RewardRulesTest, PremiumIsBoughtForTheSoldDurationsAndAddsUp) {
  struct Case {
    int days, crystals;
    bool bought;
    int refusalStatus;  // 0: answered
  };
  const std::vector<Case> cases = {{1, 10, true, 0},     {3, 24, false, 0},    {7, 50, true, 0},
                                   {30, 180, true, 0},   {2, 999, false, 400}, {0, 999, false, 400},
                                   {-7, 999, false, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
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
    EXPECT_EQ(p.endDays, c.bought ? c.days * 1440 : 0);
    EXPECT_EQ(Column("crystals"), c.bought ? 0 : c.crystals);
  }
  // A second purchase adds to the time left; the time runs on the realm's clock.
  SetColumn("crystals", 20);
  ASSERT_TRUE(*rewards_.BuyPremium("alice", 1, kStart, {}).value);
  ASSERT_TRUE(*rewards_.BuyPremium("alice", 1, kStart + 3600, {}).value);
  EXPECT_EQ(rewards_.PremiumOf("alice", kStart + 3600).endDays, 2 * 1440 - 60);
  EXPECT_EQ(rewards_.PremiumOf("alice", kStart + 2 * kDaySeconds - 30).endDays, 1)
      << "a part of a minute left counts as a minute";
  EXPECT_FALSE(rewards_.PremiumOf("alice", kStart + 2 * kDaySeconds).active);
}

}  // namespace
