#pragma once
// Potions and elixirs in a running battle. A potion restores health and mana at once (never above
// the maxima); an elixir puts its buff on the drinker for the coming rounds (drinking the same
// elixir again renews it). A drink is part of the battle's history: it is stored with the round
// it followed, and a rebuilt or replayed battle applies it at the same place.
#include <string>
#include <vector>

#include "realm/game/BattleState.h"
#include "realm/game/BattleStore.h"
#include "realm/game/Content.h"

namespace realm::game {

// `f` is a living fighter of `s`.
void DrinkPotion(BattleState& s, Fighter& f, const Potion& potion);

// The stored drinks that followed round `afterRound`, applied in their order. A drink naming a
// fighter or a potion the battle or the content no longer has is skipped.
void ApplyStoredDrinks(BattleState& s, const std::vector<StoredDrink>& drinks, int afterRound,
                       const Content& content);

}  // namespace realm::game
