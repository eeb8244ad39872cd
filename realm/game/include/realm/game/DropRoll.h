#pragma once
// What a fallen monster leaves to one winning hero: each rule of the monster's drop table
// (monsters.json "drops", the same table the location's drop list shows) is rolled once with its
// chance; a rule that comes up gives an amount between its min and max (both included).
#include <cstdint>
#include <vector>

#include "realm/game/BattleRandom.h"
#include "realm/game/Content.h"

namespace realm::game {

struct Loot {
  int gold = 0;
  int crystals = 0;
  std::vector<ItemGrant> items;              // template ids with the stack size
  std::vector<ConsumableGrant> consumables;  // consumable ids with the count
  bool empty() const { return gold == 0 && crystals == 0 && items.empty() && consumables.empty(); }
};

Loot RollDrops(const Monster& monster, BattleRandom& rng);
// Adds `more` to `into`: money summed, consumables of one kind summed, items listed.
void AddLoot(Loot& into, const Loot& more);

}  // namespace realm::game
