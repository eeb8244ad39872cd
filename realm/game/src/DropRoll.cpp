/*
 * Turns a monster's drop rules into one Loot and merges piles of loot. RollDrops takes the rules
 * in order and draws from the battle's random source for each. Consumables go through AddLoot,
 * which stacks repeated ones into one entry, while items are appended as separate entries.
 */
#include "realm/game/DropRoll.h"

#include <algorithm>

namespace realm::game {

namespace {

constexpr int kItem = 0, kGold = 1, kConsumables = 2, kCrystal = 3;  // DropType

// Negative bounds are raised to 0. With min 5 and max 2, low and high both become 2, so Below is
// asked for a span of 1.
int Amount(const DropRule& r, BattleRandom& rng) {
  const int low = std::max(0, std::min(r.min, r.max));
  const int high = std::max(low, r.max);
  return low + rng.Below(high - low + 1);
}

}  // namespace

Loot RollDrops(const Monster& monster, BattleRandom& rng) {
  Loot loot;
  for (const DropRule& r : monster.drops) {
    // Every rule draws its chance, so one rule's outcome never shifts another's numbers.
    const bool comes = rng.Unit() < r.chance;
    // Drawn even when the chance failed, so a rule makes the same calls on the generator either
    // way.
    const int amount = Amount(r, rng);
    if (!comes || amount <= 0) continue;
    switch (r.type) {
      case kItem:
        loot.items.push_back({r.item, amount});
        break;
      case kGold:
        loot.gold += amount;
        break;
      case kConsumables:
        AddLoot(loot, Loot{0, 0, {}, {{r.consumable, amount}}});
        break;
      case kCrystal:
        loot.crystals += amount;
        break;
      default:
        break;
    }
  }
  return loot;
}

void AddLoot(Loot& into, const Loot& more) {
  into.gold += more.gold;
  into.crystals += more.crystals;
  into.items.insert(into.items.end(), more.items.begin(), more.items.end());
  for (const auto& c : more.consumables) {
    const auto it =
        std::find_if(into.consumables.begin(), into.consumables.end(),
                     [&](const ConsumableGrant& g) { return g.consumable == c.consumable; });
    if (it == into.consumables.end()) {
      into.consumables.push_back(c);
    } else {
      it->count += c.count;
    }
  }
}

}  // namespace realm::game
