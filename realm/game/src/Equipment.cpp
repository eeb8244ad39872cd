/*
 * Works out what equipped items do for a hero and which items can be worn together or at all.
 * WornStats adds item bonuses to the base stats, and its result is what MaxVitals expects, since
 * that adds only the items' combat values itself.
 */
#include "realm/game/Equipment.h"

#include "protocol/Enums.h"

namespace realm::game {

BaseStats WornStats(const Content& content, const BaseStats& base,
                    const std::vector<OwnedItem>& items) {
  BaseStats s = base;
  for (const auto& it : items) {
    if (!it.equipped) continue;
    // An item whose template is not in the content adds nothing.
    if (const ItemTemplate* t = content.Item(it.templateId))
      for (std::size_t i = 0; i < 6; ++i) s[i] += t->bonus[i];
  }
  return s;
}

bool SlotsClash(int a, int b) {
  using velmora::ItemType;
  const auto hand = [](int t) {
    return t == static_cast<int>(ItemType::LEFT_HAND) ||
           t == static_cast<int>(ItemType::RIGHT_HAND) || t == static_cast<int>(ItemType::TWO_HAND);
  };
  const int two = static_cast<int>(ItemType::TWO_HAND);
  // LEFT_HAND and RIGHT_HAND go together, but TWO_HAND clashes with either of them.
  return a == b || (hand(a) && hand(b) && (a == two || b == two));
}

bool MeetsRequirements(const ItemTemplate& item, int heroLevel, BaseStats stats) {
  if (heroLevel < item.lvl) return false;
  for (std::size_t i = 0; i < 6; ++i)
    if (stats[i] < item.requirement[i]) return false;
  return true;
}

}  // namespace realm::game

namespace realm::game {

Vitals MaxVitals(const Content& content, int heroLevel, const BaseStats& wornStats,
                 const std::vector<OwnedItem>& items) {
  const LevelRow& row = content.Level(heroLevel);
  // A row with maxHP 100 and wornStats[4] of 12 gives 160 before items are added.
  double hp = row.maxHP + 5.0 * wornStats[4];
  double mp = row.maxMP + 3.0 * wornStats[3];
  for (const auto& it : items) {
    if (!it.equipped) continue;
    if (const ItemTemplate* t = content.Item(it.templateId)) {
      hp += t->combat[0];
      mp += t->combat[1];
    }
  }
  // The fraction is cut once, from the total.
  return {static_cast<int>(hp), static_cast<int>(mp)};
}

}  // namespace realm::game
