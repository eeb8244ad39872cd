/*
 * Works out the rules for stats, skills, worn items and avatars: what something costs, whether it
 * is allowed and what follows from it. The functions work on the values passed in and store
 * nothing, so callers must apply the result themselves. A reset combines SpentPoints, ResetCost,
 * ItemsOffAfterReset and FreeCells, while CheckLearn relies on UpgradeCost for its price.
 */
#include "realm/game/CharacterRules.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace realm::game {

// Only 0 to 5 pass, which keeps the result valid as an index into the six base stats.
std::optional<int> StatIndex(velmora::Stats stat) {
  const int i = static_cast<int>(stat);
  if (i < 0 || i > 5) return std::nullopt;
  return i;
}

// A stat below its start value counts as 0 and does not offset others: 12 and 9 against a start of
// 10 and 10 give 2, not 1.
int SpentPoints(const BaseStats& stats, const BaseStats& start) {
  int spent = 0;
  for (std::size_t i = 0; i < 6; ++i) spent += std::max(0, stats[i] - start[i]);
  return spent;
}

int ResetCost(int lvl) {
  return kResetCrystalsPerLevel * std::max(1, lvl);
}

// One percent of the missing points times level + 4, rounded up. At level 1 with 60 health and 15
// mana missing: 75 * 5 = 375, and (375 + 99) / 100 gives 4. Values above the maximum count as
// nothing missing.
int RenewCost(int lvl, int hp, int maxHP, int mp, int maxMP) {
  const int missing = std::max(0, maxHP - hp) + std::max(0, maxMP - mp);
  if (missing == 0) return 0;
  const std::int64_t scaled = static_cast<std::int64_t>(missing) * (std::max(1, lvl) + 4);
  return static_cast<int>((scaled + 99) / 100);
}

// The price of the step from this level to the next: with a learnCost of 50, learning at level 0
// costs 50 and going from level 2 to 3 costs 150.
int UpgradeCost(const SkillTemplate& skill, int level) {
  return skill.learnCost * (std::max(0, level) + 1);
}

// Each level above the first adds 20 percent of the base power, rounded to the nearest integer: 12
// at level 3 is 16.8, so 17.
int PowerAtLevel(const SkillTemplate& skill, int level) {
  return static_cast<int>(std::lround(skill.power * (1.0 + 0.2 * (std::max(1, level) - 1))));
}

// Returns the first rule that fails, or nullopt if the hero may go ahead. firstLearn must agree
// with learnedLevel, which is empty for an unlearned skill.
std::optional<Refusal> CheckLearn(const SkillTemplate& skill, int heroLevel, int heroBranch,
                                  int gold, std::optional<int> learnedLevel, bool firstLearn) {
  if (skill.branch != heroBranch)
    return Refusal{409, "other_branch", "This skill belongs to another branch than your hero's."};
  if (heroLevel < skill.reqLevel)
    return Refusal{409, "level_too_low",
                   "This skill needs hero level " + std::to_string(skill.reqLevel) + "."};
  if (firstLearn && learnedLevel)
    return Refusal{409, "already_learned", "Your hero knows this skill already; upgrade it."};
  if (!firstLearn && !learnedLevel)
    return Refusal{409, "not_learned", "Your hero has not learned this skill yet."};
  // An unlearned skill counts as level 0, so learning and upgrading share the limit and price
  // checks below.
  const int level = learnedLevel.value_or(0);
  if (level >= skill.maxUpgradeCount)
    return Refusal{409, "max_level", "This skill is at its highest level."};
  const int cost = UpgradeCost(skill, level);
  if (gold < cost)
    return Refusal{409, "not_enough_gold",
                   "Not enough gold: this costs " + std::to_string(cost) + ", you have " +
                       std::to_string(gold) + "."};
  return std::nullopt;
}

std::vector<OwnedItem> ItemsOffAfterReset(const Content& content, int heroLevel,
                                          const BaseStats& resetStats,
                                          const std::vector<OwnedItem>& items) {
  std::vector<OwnedItem> worn, off;
  for (const auto& it : items)
    if (it.equipped) worn.push_back(it);
  // Taking one item off can leave another short of its requirements, so the search repeats until a
  // full pass removes nothing. It ends because each further pass has one item fewer.
  for (bool changed = true; changed;) {
    changed = false;
    for (auto it = worn.begin(); it != worn.end(); ++it) {
      const ItemTemplate* t = content.Item(it->templateId);
      // An item whose template is unknown has no requirements to test and stays on.
      if (t == nullptr) continue;
      std::vector<OwnedItem> others;
      // The item's own bonuses are left out, so it cannot meet its requirements through itself.
      for (const auto& o : worn)
        if (o.id != it->id) others.push_back(o);
      if (!MeetsRequirements(*t, heroLevel, WornStats(content, resetStats, others))) {
        off.push_back(*it);
        worn.erase(it);
        changed = true;
        // The erase invalidates the iterator, so the pass must start over here.
        break;
      }
    }
  }
  return off;
}

// The set counts a cell once even if two items claim it, and worn items or cells outside the bag
// take no room. With size 20 and items in cells 0, 0, 3 and 25, 18 are free.
int FreeCells(int size, const std::vector<OwnedItem>& items) {
  std::set<int> taken;
  for (const auto& it : items)
    if (!it.equipped && it.cell >= 0 && it.cell < size) taken.insert(it.cell);
  return size - static_cast<int>(taken.size());
}

// A stat equal to the requirement is enough, and a look with branch 0 is open to heroes of every
// branch.
bool MeetsLook(const AvatarDef& look, int heroLevel, const BaseStats& wornStats, int heroBranch) {
  if (heroLevel < look.reqLevel) return false;
  for (std::size_t i = 0; i < 6; ++i)
    if (wornStats[i] < look.requirement[i]) return false;
  return look.branch == 0 || look.branch == heroBranch;
}

}  // namespace realm::game
