/*
 * Applies potions to fighters between rounds, either one directly or those stored for a given
 * round, capping health and mana and adding or refreshing the potion's lasting effect.
 */
#include "realm/game/BattleDrinks.h"

#include <algorithm>

namespace realm::game {

void DrinkPotion(BattleState& s, Fighter& f, const Potion& potion) {
  f.hp = std::min(f.maxHP, f.hp + potion.hp);
  f.mp = std::min(f.maxMP, f.mp + potion.mp);
  if (!potion.buff) return;
  const SkillTemplate& buff = *potion.buff;
  // Applied before the coming round, so that round already counts towards its duration.
  const auto same = std::find_if(f.effects.begin(), f.effects.end(),
                                 [&buff](const Effect& e) { return e.skill == &buff; });
  // Drinking again resets the duration and adds no stack.
  if (same != f.effects.end()) {
    same->duration = buff.maxDuration;
    same->appliedRound = s.round;
    return;
  }
  // The effect keeps a pointer to the potion's template, which must therefore outlive the battle
  // state.
  f.effects.push_back({&buff, f.id, buff.maxDuration, 1, buff.power, s.round});
}

void ApplyStoredDrinks(BattleState& s, const std::vector<StoredDrink>& drinks, int afterRound,
                       const Content& content) {
  for (const auto& d : drinks) {
    if (d.afterRound != afterRound) continue;
    Fighter* f = s.Find(d.fighter);
    const Potion* potion = content.FindPotion(d.potion);
    // Unknown fighters or potions and fallen fighters are skipped silently.
    if (f != nullptr && potion != nullptr && f->alive()) DrinkPotion(s, *f, *potion);
  }
}

}  // namespace realm::game
