// The numbers of registration and the arena as tables: leagues, rating changes, the match window
// and the queue's grouping, the drop rolls, and the boss table's content checks.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "realm/game/ArenaQueue.h"
#include "realm/game/ArenaRules.h"
#include "realm/game/BossGatherings.h"
#include "realm/game/DropRoll.h"
#include "realm/game/GameModule.h"
#include "realm/testkit/TempDir.h"

namespace realm::game {
namespace {

using velmora::ArenaLeague;

// Both edges of each bounded league are tested. A floor belongs to the higher league: 299 is still
// NOVICE and 300 is BRONZE.
TEST(ArenaRules, LeaguesByRating) {
  const struct {
    int rating;
    ArenaLeague league;
  } cases[] = {
      {0, ArenaLeague::NOVICE},      {299, ArenaLeague::NOVICE},    {300, ArenaLeague::BRONZE},
      {599, ArenaLeague::BRONZE},    {600, ArenaLeague::SILVER},    {999, ArenaLeague::SILVER},
      {1000, ArenaLeague::GOLD},     {1499, ArenaLeague::GOLD},     {1500, ArenaLeague::PLATINUM},
      {1999, ArenaLeague::PLATINUM}, {2000, ArenaLeague::ABSOLUTE}, {9000, ArenaLeague::ABSOLUTE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LeagueOf(c.rating), c.league) << c.rating;
    // The two functions must agree: the floor of a league leads back to that league, as GOLD gives
    // 1000 and 1000 gives GOLD.
    EXPECT_EQ(LeagueOf(LeagueFloor(c.league)), c.league);
  }
}

// The numbers follow the Elo formula with a factor of 32: 32 x (score - expectation), rounded. For
// 1000 against 1400 the expectation is 1/11, so a win gives 32 x 10/11 = 29.09, taken as 29, and a
// draw 13.09, taken as 13.
TEST(ArenaRules, RatingChangesFollowTheExpectation) {
  // The last two rows would round to 0 by the formula alone: a win still gives at least 1 and a
  // loss still costs at least 1.
  const struct {
    double mine, theirs, score;
    int change;
  } cases[] = {
      {1000, 1000, 1.0, 16}, {1000, 1000, 0.0, -16}, {1000, 1000, 0.5, 0},
      {1000, 1400, 1.0, 29}, {1400, 1000, 1.0, 3},   {1400, 1000, 0.0, -29},
      {1000, 1400, 0.5, 13}, {2000, 200, 1.0, 1},    {200, 2000, 0.0, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RatingChange(c.mine, c.theirs, c.score), c.change)
        << c.mine << " vs " << c.theirs << " score " << c.score;
  EXPECT_EQ(RatedAfter(10, -16), 0) << "a rating never goes below 0";
  EXPECT_EQ(RatedAfter(10, 16), 26);
}

// The rating window is 100 plus 50 for each full ten seconds, the level window 1 plus 1 for each
// full twenty. After 59 seconds that is 100 + 5 x 50 = 350 and 1 + 2 = 3. From 120 seconds on
// there is no limit.
TEST(ArenaRules, TheWindowWidensWithTheWait) {
  using std::chrono::seconds;
  const struct {
    int waited;
    MatchWindow window;
  } cases[] = {
      {0, {100, 1}},
      {9, {100, 1}},
      {10, {150, 1}},
      {20, {200, 2}},
      {59, {350, 3}},
      {119, {650, 6}},
      {120, {INT_MAX, INT_MAX}},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowAfter(seconds(c.waited)), c.window) << c.waited;
}

struct Seat {
  const char* id;
  int rating, lvl, joinedAgo;
};

// Plays one case on a fresh queue. A seat has waited joinedAgo + at seconds when Take runs: one
// that joined 30 seconds ago with at = 0 is judged by the window for 30 seconds.
std::vector<ArenaMatch> Queue(int perSide, const std::vector<Seat>& seats, int at = 0) {
  const Clock::TimePoint now{std::chrono::hours(1000)};
  ArenaQueue q;
  for (const auto& s : seats)
    EXPECT_TRUE(q.Join(perSide, {s.id, s.rating, s.lvl, now - std::chrono::seconds(s.joinedAgo)}));
  return q.Take(now + std::chrono::seconds(at));
}

// Ids within a side are joined without a separator, so they should be single letters: "bd v ca" is
// b and d against c and a. The order within a side counts in the comparison.
std::string Describe(const std::vector<ArenaMatch>& matches) {
  std::string out;
  for (const auto& m : matches) {
    if (!out.empty()) out += " | ";
    for (const auto& a : m.first) out += a;
    out += " v ";
    for (const auto& a : m.second) out += a;
  }
  return out;
}

// The wider window of a pair decides. With a waiting 30 seconds and b just arrived, a's window of
// 250 covers the 240 between them. The limit itself still fits: 200 points apart match at 20
// seconds, when the window is exactly 200.
TEST(ArenaQueue, GroupsByRatingAndLevelWithinTheWindow) {
  // The longest waiter chooses first and takes the nearest rating, so a picks c, 10 points away,
  // over b, 90 away, though b has waited longer than c. With two a side the ratings 1050, 1020,
  // 1000 and 990 are split into 1050 + 990 against 1020 + 1000.
  const struct {
    const char* why;
    int perSide;
    std::vector<Seat> seats;
    int at;
    std::string matches;
  } cases[] = {
      {"two close players meet at once", 1, {{"a", 1000, 5, 0}, {"b", 1080, 5, 0}}, 0, "a v b"},
      {"too far apart in rating", 1, {{"a", 1000, 5, 0}, {"b", 1200, 5, 0}}, 0, ""},
      {"too far apart in rating, until the window widens",
       1,
       {{"a", 1000, 5, 0}, {"b", 1200, 5, 0}},
       20,
       "a v b"},
      {"one waited long enough for both", 1, {{"a", 1000, 5, 30}, {"b", 1240, 5, 0}}, 0, "a v b"},
      {"two levels apart", 1, {{"a", 1000, 5, 0}, {"b", 1000, 7, 0}}, 0, ""},
      {"two levels apart after 40 s", 1, {{"a", 1000, 5, 40}, {"b", 1000, 7, 0}}, 0, "a v b"},
      {"the oldest waiter takes the closest rating",
       1,
       {{"a", 1000, 5, 9}, {"b", 1090, 5, 5}, {"c", 1010, 5, 0}},
       0,
       "a v c"},
      {"after two minutes anyone fits", 1, {{"a", 100, 1, 0}, {"b", 2500, 30, 0}}, 120, "a v b"},
      {"two pairs at once",
       1,
       {{"a", 1000, 5, 3}, {"b", 1500, 9, 2}, {"c", 1020, 5, 1}, {"d", 1490, 9, 0}},
       0,
       "a v c | b v d"},
      {"two a side: strongest and weakest against the middle",
       2,
       {{"a", 1000, 5, 3}, {"b", 1050, 5, 2}, {"c", 1020, 5, 1}, {"d", 990, 5, 0}},
       0,
       "bd v ca"},
      {"two a side needs four",
       2,
       {{"a", 1000, 5, 3}, {"b", 1050, 5, 2}, {"c", 1020, 5, 1}},
       0,
       ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Describe(Queue(c.perSide, c.seats, c.at)), c.matches) << c.why;
}

// A refused Join must leave the first entry as it was: a is still found afterwards, and a single
// Leave removes it.
TEST(ArenaQueue, OneQueueAtATimeAndLeaving) {
  ArenaQueue q;
  const Clock::TimePoint now{};
  EXPECT_TRUE(q.Join(1, {"a", 0, 1, now}));
  EXPECT_FALSE(q.Join(2, {"a", 0, 1, now})) << "a player waits in one queue";
  EXPECT_FALSE(q.Join(3, {"b", 0, 1, now})) << "only one or two a side";
  EXPECT_TRUE(q.Contains("a"));
  EXPECT_TRUE(q.Leave("a"));
  EXPECT_FALSE(q.Leave("a"));
  EXPECT_FALSE(q.Contains("a"));
  EXPECT_TRUE(q.Take(now).empty());
}

// Sets only the id and the drop rules, which is all these rolls are given to work with.
Monster WithDrops(std::vector<DropRule> drops) {
  Monster m;
  m.id = 7;
  m.drops = std::move(drops);
  return m;
}

// The last two numbers of a rule are the least and the greatest amount. The two consumable rules
// name the same kind, so their 2 and 1 must come out as one entry of 3.
TEST(DropRoll, EveryRuleWithItsChanceAndAmount) {
  // DropType: ITEM 0, GOLD 1, CONSUMABLES 2, CRYSTAL 3.
  const Monster sure = WithDrops({{1, 0, 0, 1.0, 3, 8},
                                  {0, 1601, 0, 1.0, 1, 1},
                                  {2, 0, 3, 1.0, 2, 2},
                                  {2, 0, 3, 1.0, 1, 1},
                                  {3, 0, 0, 1.0, 1, 1},
                                  {0, 1003, 0, 0.0, 1, 1}});
  // The seeds vary only the gold, since the other sure rules have equal bounds and give the same
  // amount every time.
  for (std::uint64_t seed = 1; seed <= 50; ++seed) {
    BattleRandom rng(seed);
    const Loot loot = RollDrops(sure, rng);
    EXPECT_GE(loot.gold, 3);
    EXPECT_LE(loot.gold, 8);
    ASSERT_EQ(loot.items.size(), 1u) << "a chance of 0 never drops";
    EXPECT_EQ(loot.items[0].item, 1601);
    ASSERT_EQ(loot.consumables.size(), 1u) << "one kind of consumable is summed";
    EXPECT_EQ(loot.consumables[0].count, 3);
    EXPECT_EQ(loot.crystals, 1);
  }
  // Over many rolls a 25 % chance comes up about a quarter of the time.
  const Monster rare = WithDrops({{0, 1601, 0, 0.25, 1, 1}});
  // The expected count is 4000 x 0.25 = 1000 with a standard deviation of about 27, so the allowed
  // 120 is more than four of them. The fixed seed makes the result repeatable.
  BattleRandom rng(42);
  int drops = 0;
  for (int i = 0; i < 4000; ++i) drops += static_cast<int>(RollDrops(rare, rng).items.size());
  EXPECT_NEAR(drops, 1000, 120);
  // The same seed gives the same spoils.
  BattleRandom x(9), y(9);
  // Two generators with one seed are needed, because a single one would go on in its sequence and
  // could roll another amount of gold.
  const Loot a = RollDrops(sure, x), b = RollDrops(sure, y);
  EXPECT_EQ(a.gold, b.gold);
}

TEST(BossLairs, EveryBossOfTheSeedHasALair) {
  const Content content = LoadContent(VELMORA_REALM_DATA_DIR);
  const auto lairs = LoadBossLairs(VELMORA_REALM_DATA_DIR, content);
  std::map<std::int64_t, BossLair> by;
  for (const auto& l : lairs) by[l.location] = l;
  // The presence of a key is asserted before by[...] is read, because operator[] on a map would
  // insert an empty lair for a missing location.
  ASSERT_TRUE(by.contains(14));
  EXPECT_EQ(by[14].boss, 101);
  EXPECT_EQ(by[14].required, 3);
  EXPECT_EQ(by[14].respawnMinutes, 60);
  ASSERT_TRUE(by.contains(75));
  EXPECT_EQ(by[75].required, 5);
  EXPECT_FALSE(by.contains(10)) << "a location without a boss has no lair";
}

TEST(BossLairs, ABadTableNamesTheEntryAndField) {
  const Content content = LoadContent(VELMORA_REALM_DATA_DIR);
  // Each text breaks one rule, and the error must name the field at fault. A required field that
  // is absent is reported under its own name, and a table that is no object under "lairs".
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {R"({"lairs":[{"location":999,"boss":101,"requiredRegistrations":3}]})", "location"},
      {R"({"lairs":[{"location":14,"boss":1,"requiredRegistrations":3}]})", "boss"},
      {R"({"lairs":[{"location":14,"boss":101,"requiredRegistrations":9}]})",
       "requiredRegistrations"},
      {R"({"lairs":[{"location":14,"boss":101}]})", "requiredRegistrations"},
      {R"([1,2])", "lairs"},
  };
  for (const auto& c : cases) {
    realm::testkit::TempDir dir;
    // A new directory for each case holds only this one file, which the unnamed stream has closed
    // before it is loaded. The content comes from the seed, so only the table can be at fault.
    std::ofstream(dir.path() / "bosses.json") << c.text;
    try {
      // The next line is reached only if the table was accepted. An exception of another type is
      // not caught here and fails the test as well.
      LoadBossLairs(dir.path(), content);
      ADD_FAILURE() << c.text << " was taken";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file(), "bosses.json");
      EXPECT_EQ(e.field(), c.field) << e.what();
    }
  }
}

}  // namespace
}  // namespace realm::game
