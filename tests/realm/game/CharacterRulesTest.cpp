// The character sheet's rules as tables: stat indices, spent points, the reset and restore
// prices, learning and upgrading skills, what a reset takes off, who may wear a look.
#include <gtest/gtest.h>

#include "realm/game/CharacterRules.h"

namespace realm::game {
namespace {

// The function-local static loads the seed folder on the first call and hands out the same const
// object afterwards, so the tests that use it share one copy and cannot change it for each other.
// The reference stays valid until the program ends.
const Content& Seed() {
  static const Content c = LoadContent(VELMORA_REALM_DATA_DIR);
  return c;
}

// Arguments go in by stat index, 0 to 5, so the first one is strength. The rows below rely on that
// order.
BaseStats Stats(int s, int a, int i, int w, int v, int n) {
  BaseStats b;
  b.values = {s, a, i, w, v, n};
  return b;
}

TEST(CharacterRules, OnlyTheSixBaseStatsTakeAPoint) {
  EXPECT_EQ(StatIndex(velmora::Stats::STRENGTH), 0);
  EXPECT_EQ(StatIndex(velmora::Stats::INTELELIGENCE), 5);
  // An empty optional is the refusal. It must stay distinct from index 0, which is a real stat,
  // and values cast from outside the enumeration have to end here too instead of becoming an array
  // index.
  EXPECT_FALSE(StatIndex(velmora::Stats::RESET));
  EXPECT_FALSE(StatIndex(static_cast<velmora::Stats>(-1)));
  EXPECT_FALSE(StatIndex(static_cast<velmora::Stats>(42)));
}

TEST(CharacterRules, SpentPointsCountOnlyWhatStandsAboveTheStart) {
  const BaseStats start = Stats(5, 5, 5, 5, 5, 5);
  const struct {
    BaseStats stats;
    int spent;
  } cases[] = {{Stats(5, 5, 5, 5, 5, 5), 0},
               {Stats(8, 5, 5, 5, 5, 6), 4},
               {Stats(4, 9, 5, 5, 5, 5), 4}};  // below the start (a lowered seed) refunds nothing
  // Each stat is compared with its own start and the gains are summed: 8 and 6 against 5 give 3 +
  // 1 = 4. In the last row 9 gives 4 and the lowered 4 gives 0, where a plain difference of the
  // totals would give 3.
  for (const auto& c : cases) EXPECT_EQ(SpentPoints(c.stats, start), c.spent);
}

TEST(CharacterRules, PricesGrowWithLevelAndMissingHealth) {
  EXPECT_EQ(ResetCost(1), 10);
  EXPECT_EQ(ResetCost(12), 120);
  const struct {
    int lvl, hp, maxHP, mp, maxMP, cost;
  } cases[] = {
      {1, 100, 100, 40, 40, 0},  // full: free
      {1, 99, 100, 40, 40, 1},   // the least missing still costs one crystal
      {1, 0, 100, 40, 40, 5},    // 100 missing at level 1
      {1, 0, 100, 0, 40, 7},     // health and mana both count
      {6, 0, 200, 60, 60, 20},   // grows with the level
      {3, 150, 100, 60, 40, 0},  // above the maximum is no debt
  };
  // At level 1, 100 missing points cost 5 and 140 cost 7, health and mana added together. One
  // missing point is a far smaller share but is still charged 1. The streamed values tell which
  // row failed.
  for (const auto& c : cases)
    EXPECT_EQ(RenewCost(c.lvl, c.hp, c.maxHP, c.mp, c.maxMP), c.cost)
        << c.lvl << " " << c.hp << "/" << c.maxHP << " " << c.mp << "/" << c.maxMP;
}

TEST(CharacterRules, LearningNeedsTheBranchTheLevelTheGoldAndRoomToGrow) {
  SkillTemplate s;
  s.branch = 6;
  s.reqLevel = 3;
  s.learnCost = 50;
  s.maxUpgradeCount = 3;
  s.power = 10;
  const struct {
    int lvl, branch, gold;
    // The level the hero already has in the skill; empty means it was never learned, which is not
    // the same as level 0.
    std::optional<int> level;
    // True asks to learn the skill, false to upgrade it. The same hero can thus get
    // "already_learned" for one request and "not_learned" for the other.
    bool first;
    const char* refusal;  // nullptr: allowed
  } cases[] = {
      {3, 6, 50, std::nullopt, true, nullptr},
      {3, 6, 49, std::nullopt, true, "not_enough_gold"},
      {2, 6, 500, std::nullopt, true, "level_too_low"},
      {9, 2, 500, std::nullopt, true, "other_branch"},
      {3, 6, 500, 1, true, "already_learned"},
      {3, 6, 500, std::nullopt, false, "not_learned"},
      {3, 6, 100, 1, false, nullptr},  // level 1 -> 2 costs 100
      {3, 6, 99, 1, false, "not_enough_gold"},
      {3, 6, 150, 2, false, nullptr},  // 2 -> 3 costs 150
      {3, 6, 5000, 3, false, "max_level"},
  };
  for (const auto& c : cases) {
    const auto r = CheckLearn(s, c.lvl, c.branch, c.gold, c.level, c.first);
    if (c.refusal == nullptr) {
      EXPECT_FALSE(r) << (r ? r->code : "");
    } else {
      // This must be an ASSERT, since the next two lines read through the optional and an empty
      // one has nothing to read.
      ASSERT_TRUE(r) << c.refusal;
      EXPECT_EQ(r->code, c.refusal);
      EXPECT_EQ(r->status, 409);
    }
  }
  // The price is the learning cost times the level being reached: from 0 it is 50 * 1, from 2 it
  // is 50 * 3.
  EXPECT_EQ(UpgradeCost(s, 0), 50);
  EXPECT_EQ(UpgradeCost(s, 2), 150);
  EXPECT_EQ(PowerAtLevel(s, 1), 10);
  EXPECT_EQ(PowerAtLevel(s, 3), 14);
}

TEST(CharacterRules, EveryBranchHasSixSkillsOfSeveralKindsAcrossLevels) {
  ASSERT_EQ(Seed().branches.size(), 8u);
  for (const auto& b : Seed().branches) {
    EXPECT_GE(b.skills.size(), 6u) << b.name;
    // Sets count distinct values, so six skills that all need the same level would give a size of
    // 1 and fail the spread check below.
    std::set<int> levels, types;
    for (const auto& s : b.skills) {
      levels.insert(s.reqLevel);
      types.insert(s.type);
      EXPECT_GT(s.learnCost, 0) << s.name;
      EXPECT_GE(s.maxUpgradeCount, 1) << s.name;
    }
    EXPECT_GE(levels.size(), 3u) << b.name;
    EXPECT_GE(types.size(), 3u) << b.name;
    EXPECT_TRUE(types.contains(static_cast<int>(velmora::SkillsType::PASSIVE))) << b.name;
  }
}

TEST(CharacterRules, AResetTakesOffWhatTheStartStatsCannotWear) {
  const Content& c = Seed();
  // An item that needs more strength than the start has, and one the start can wear.
  const ItemTemplate* needy = nullptr;
  const ItemTemplate* plain = nullptr;
  for (const auto& [id, t] : c.items) {
    // The level cap of 5 matches the hero level passed to ItemsOffAfterReset below, so strength is
    // what rules this item out and not its level.
    const bool needs = t.requirement[0] > c.start.stats[0] && t.lvl <= 5;
    if (needs && !needy) needy = &t;
    bool none = t.lvl <= 1;
    for (int i = 0; i < 6; ++i) none = none && t.requirement[static_cast<std::size_t>(i)] == 0;
    if (none && !plain && t.itemType != (needy ? needy->itemType : -1)) plain = &t;
  }
  ASSERT_TRUE(needy && plain);
  const std::vector<OwnedItem> items = {{1, needy->id, -1, true, 1},
                                        {2, plain->id, -1, true, 1},
                                        {3, plain->id, 0, false, 1},
                                        {4, plain->id, 2, false, 1}};
  const auto off = ItemsOffAfterReset(c, 5, c.start.stats, items);
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0].id, 1);
  // Of cells 0, 1 and 2, the items hold 0 and 2, which leaves one; worn items sit at -1 and take
  // no room. With a bag of two, the item in cell 2 must be ignored, or the answer would be 0.
  EXPECT_EQ(FreeCells(3, items), 1);
  EXPECT_EQ(FreeCells(2, items), 1) << "cells outside the bag are not counted";
}

TEST(CharacterRules, ALookNeedsLevelStatsAndBranch) {
  AvatarDef look;
  look.reqLevel = 3;
  look.requirement = Stats(8, 0, 0, 0, 0, 0);
  look.branch = 1;
  const struct {
    int lvl;
    BaseStats stats;
    int branch;
    bool ok;
  } cases[] = {{3, Stats(8, 5, 5, 5, 5, 5), 1, true},
               {2, Stats(8, 5, 5, 5, 5, 5), 1, false},
               {3, Stats(7, 5, 5, 5, 5, 5), 1, false},
               {3, Stats(8, 5, 5, 5, 5, 5), 2, false},
               {3, Stats(8, 5, 5, 5, 5, 5), 0, false}};
  // Each refused row differs from the accepted first one in a single value. The row with character
  // branch 0 shows that zero is a wildcard on the look's side only.
  for (const auto& c : cases) EXPECT_EQ(MeetsLook(look, c.lvl, c.stats, c.branch), c.ok);
  look.branch = 0;
  EXPECT_TRUE(MeetsLook(look, 3, Stats(8, 5, 5, 5, 5, 5), 7)) << "branch 0 is any class";
}

}  // namespace
}  // namespace realm::game
