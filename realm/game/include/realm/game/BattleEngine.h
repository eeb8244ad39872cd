#pragma once
// The rules of a battle round: checking a fighter's choice, the choices the realm makes for
// monsters and absent players, the outcome of one strike, and resolving a whole round. Pure
// functions of the state, the choices and the battle's seed (BattleRandom), so a stored battle
// replays to the same rounds. The formulas are written down in docs/realm-rules.md, "Battles".
#include <optional>
#include <string>

#include "realm/game/BattleRandom.h"
#include "realm/game/BattleState.h"

namespace realm::game {

// Why a choice was refused: an HTTP status, a stable code and a sentence for the player.
struct ChoiceError {
  int status = 400;
  std::string code;
  std::string message;
};

// The parts a fighter may block: at most blockLimit, all different; two must be neighbours in
// the order HEAD, NECK, CHEST, BELT, LEGS, HEAD (a shield covers a part and the next one).
std::optional<ChoiceError> CheckBlock(const Fighter& f, const std::vector<velmora::PartOfBody>& b);
// The parts a fighter may strike: at most hitLimit (two with two weapons; the same part twice
// is allowed).
std::optional<ChoiceError> CheckHits(const Fighter& f, const std::vector<velmora::PartOfBody>& h);
// The whole choice of `fighter` for the next round (block, hits, target, skills).
std::optional<ChoiceError> CheckChoice(const BattleState& s, const Fighter& fighter,
                                       const Choice& c);

// A monster's choice: one random part blocked (two neighbours with a shield), random hits at
// its focus, each ready skill it can pay for at even odds (at most two).
Choice MonsterChoice(const BattleState& s, const Fighter& f, BattleRandom& random);
// An absent player's choice: no block, one random hit at its focus, no skills.
Choice AbsentChoice(const BattleState& s, const Fighter& f, BattleRandom& random);

// The combat values of a fighter with its passive skills and effects applied.
CombatValues Effective(const Fighter& f);
// Armour on one part with effects applied.
double ArmourAt(const Fighter& f, velmora::PartOfBody part);

// One strike of attacker at defender's part. `blocked`: the defender guards that part. Applies
// the damage (and a counterattack's) to both fighters and returns what the clients show.
velmora::InstantResult Strike(Fighter& attacker, Fighter& defender, velmora::PartOfBody part,
                              bool blocked, BattleState& s, BattleRandom& random);

// Resolves the next round with every living fighter's choice (a living fighter without one
// strikes its focus at a random part). Skills first, then the strikes, then the end of the
// round: effects tick and run out, cooldowns count down, mana comes back, the fallen fall, focus
// moves, the battle ends when a team has fallen (or after kMaxRounds, a draw).
void ResolveRound(BattleState& s, const Choices& choices);

// The focus of every fighter whose focus is missing or fallen moves to the first living enemy.
void MoveFocus(BattleState& s);

}  // namespace realm::game
