#pragma once
// One battle as the rules see it: the fighters with their health, mana, combat values, skills
// and effects, who faces whom, and what the last round did. Built from the fighters' wire
// records (BattleSetup.h) and changed only by ResolveRound (BattleEngine.h), so the same start
// and the same choices always give the same battle. Plain values; no locks, no clock.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "protocol/Records.h"
#include "realm/game/Content.h"

namespace realm::game {

inline constexpr int kPartCount = 5;  // HEAD, NECK, CHEST, BELT, LEGS
inline constexpr int kSkillsPerRound = 2;
inline constexpr int kMaxRounds = 50;  // a battle still open after this many rounds is a draw

// The combat values the rules read, before and after effects.
struct CombatValues {
  double attack = 0, mattack = 0, block = 0, evasion = 0, accuracy = 0, critical = 0,
         criticalPower = 0, criticalReduction = 0, criticalPowerReduction = 0, armorReduction = 0,
         counterattack = 0, parry = 0, mcritical = 0, mcriticalPower = 0, marmor = 0, armor = 0;
};

struct FighterSkill {
  const SkillTemplate* skill = nullptr;  // never null once built
  int level = 1;
  int cooldown = 0;  // rounds left before it may be used again
};

// An effect in force on a fighter (a buff, a debuff, a stun or a silence).
struct Effect {
  const SkillTemplate* skill = nullptr;  // never null
  std::string caster;
  int duration = 0;  // rounds left
  int stack = 1;
  int power = 0;  // per stack; a shield's power is what it still absorbs
  int appliedRound = 0;
};

struct Fighter {
  std::string id;  // account id; monsters "npc-<monster id>-<n>"
  int team = 1;
  bool monster = false;
  velmora::VelmoraCharacter look;  // the record shown to the clients
  int hp = 0, mp = 0, maxHP = 0, maxMP = 0, lvl = 1, wisdom = 0;
  CombatValues base;
  std::array<double, kPartCount> partArmour{};  // armour worn on each part (general included)
  bool hasWeapon = false, shield = false, twoWeapons = false;
  int hitLimit = 1, blockLimit = 1;
  std::vector<FighterSkill> skills;
  std::vector<Effect> effects;
  std::int64_t damageDealt = 0;

  bool alive() const { return hp > 0; }
  FighterSkill* Skill(std::int64_t id);
  const FighterSkill* Skill(std::int64_t id) const;
};

// One fighter's choice for a round.
struct Choice {
  std::vector<velmora::PartOfBody> block;
  std::string target;  // empty: its focus
  std::vector<velmora::PartOfBody> hits;
  std::vector<std::int64_t> skills;
  bool forced = false;  // made by the realm: a monster's policy or an absent player's default
};

using Choices = std::map<std::string, Choice>;

struct BattleState {
  std::string id;
  std::uint64_t seed = 0;
  velmora::BattleType type = velmora::BattleType::NPC;
  std::int64_t locationId = 0;
  int round = 0;                             // rounds resolved so far
  std::vector<Fighter> fighters;             // first team, then second team, each in listing order
  std::map<std::string, std::string> focus;  // fighter -> the enemy it faces
  bool finished = false;
  int winnerTeam = 0;
  // The last resolved round: its choices and what happened, keyed by the acting fighter.
  Choices lastChoices;
  velmora::Map<velmora::Ptr<velmora::RoundResult>> lastResults;

  Fighter* Find(const std::string& id);
  const Fighter* Find(const std::string& id) const;
  bool TeamAlive(int team) const;
};

}  // namespace realm::game
