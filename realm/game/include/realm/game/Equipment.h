#pragma once
// What worn items do to a hero: the base stats with every worn bonus added, which slots exclude
// each other, and whether the hero may put an item on.
#include <cstdint>
#include <vector>

#include "realm/game/Content.h"

namespace realm::game {

struct OwnedItem {
  std::int64_t id = 0;
  std::int64_t templateId = 0;
  int cell = -1;  // bag cell, negative when in none
  bool equipped = false;
  int count = 1;
};

// Base stats plus the bonuses of the worn items (those whose template is known).
BaseStats WornStats(const Content& content, const BaseStats& base,
                    const std::vector<OwnedItem>& items);

// Two item types that cannot be worn at the same time: the same slot, or a two-handed weapon
// beside anything held in a hand.
bool SlotsClash(int itemTypeA, int itemTypeB);

// The hero of this level and these worn stats may put on `item` in place of the items it
// displaces (their bonuses no longer count); the item's own bonus never counts for itself.
bool MeetsRequirements(const ItemTemplate& item, int heroLevel, BaseStats stats);

}  // namespace realm::game

namespace realm::game {

struct Vitals {
  int maxHP = 0, maxMP = 0;
};

// Health and mana maxima: the level's base, vitality and wisdom, and the worn items' bonuses.
Vitals MaxVitals(const Content& content, int heroLevel, const BaseStats& wornStats,
                 const std::vector<OwnedItem>& items);

}  // namespace realm::game
