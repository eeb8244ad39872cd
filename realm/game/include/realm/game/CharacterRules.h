#pragma once
// The rules of a hero's sheet: stat points, their reset, restoring health and mana, learning and
// upgrading skills, the looks a hero may wear. Pure functions of the content and the hero's
// values, so the operations and the tests share them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/Enums.h"
#include "realm/game/Content.h"
#include "realm/game/Equipment.h"

namespace realm::game {

// A change of skill branch after the first (free) choice.
inline constexpr int kBranchChangeCrystals = 250;
// Crystals per hero level for putting every spent stat point back.
inline constexpr int kResetCrystalsPerLevel = 10;
// Portraits 1 .. kPortraits; portrait n opens at hero level n.
inline constexpr int kPortraits = 12;

// The base stat a "+" raises (0 .. 5), or nothing for RESET and values outside the enumeration.
std::optional<int> StatIndex(velmora::Stats stat);

// Points spent on the base stats: what each stands above the starting kit's value.
int SpentPoints(const BaseStats& stats, const BaseStats& start);
int ResetCost(int lvl);

// Crystals to fill health and mana: nothing when both are full, else one crystal per 100 points
// missing at level 1 growing with the level (rounded up).
int RenewCost(int lvl, int hp, int maxHP, int mp, int maxMP);

// Gold to take a skill from `level` to `level` + 1: its learning cost times the level reached.
int UpgradeCost(const SkillTemplate& skill, int level);
// The skill's power at a learned level: +20 % per level above the first.
int PowerAtLevel(const SkillTemplate& skill, int level);

// Why a learn or upgrade is refused, or nothing when it may go ahead.
struct Refusal {
  int status = 409;
  std::string code, text;
};
std::optional<Refusal> CheckLearn(const SkillTemplate& skill, int heroLevel, int heroBranch,
                                  int gold, std::optional<int> learnedLevel, bool firstLearn);

// The worn items a reset takes off: those whose requirements the reset stats no longer meet
// (taking one off may take the bonus another needed, so this runs until nothing changes).
std::vector<OwnedItem> ItemsOffAfterReset(const Content& content, int heroLevel,
                                          const BaseStats& resetStats,
                                          const std::vector<OwnedItem>& items);
// Free bag cells of a bag of `size` cells.
int FreeCells(int size, const std::vector<OwnedItem>& items);

// Whether a hero of this level, worn stats and branch may wear the look.
bool MeetsLook(const AvatarDef& look, int heroLevel, const BaseStats& wornStats, int heroBranch);

}  // namespace realm::game
