#pragma once
// Between the wire records and the rules: a monster's fighter record, a fighter built from any
// fighter record (the same path for a new battle and for a stored one replayed), and the Battle
// record the clients are sent.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "protocol/Records.h"
#include "realm/game/BattleState.h"
#include "realm/game/Content.h"
#include "realm/game/SkillBook.h"

namespace realm::game {

// The fighter record of the n-th monster of a kind in a battle (account id "npc-<id>-<n>"):
// full health and mana, combat values from its stats and level, its skills ready.
velmora::VelmoraCharacter MonsterCharacter(const Monster& m, int n, const SkillCatalog& skills);

// A fighter from its record: health, mana, combat values, armour per part from the worn items,
// the weapons' part limits, and the record's active skills known to the catalog.
Fighter MakeFighter(const SkillCatalog& skills, const velmora::VelmoraCharacter& record, int team,
                    bool monster);

// A new battle's state: both teams, everyone facing the first enemy of the other team.
BattleState StartBattle(std::string id, std::uint64_t seed, velmora::BattleType type,
                        std::int64_t locationId, std::vector<Fighter> first,
                        std::vector<Fighter> second);

// A fighter's record as it is now: health, mana and skills with their cooldowns (its worn
// items left out).
velmora::Ptr<velmora::VelmoraCharacter> CurrentRecord(const Fighter& f);

// A hero's level, experience and stat points after gaining experience: every threshold
// reached (the level's nextLevelExp, experience counted from the start) gives the next level and
// its stat points; the last level keeps gathering experience.
struct Progress {
  int lvl = 1, exp = 0, points = 0;
  bool levelled = false;
};
Progress Gain(const Content& content, int lvl, int exp, int points, int gained);

struct Readiness {
  bool ready = true;
  bool animationFinished = true;
};

// What the clients are sent. `readiness` is asked for every fighter; `experience` (present once
// the battle is finished) gives the statistics' getEXP.
velmora::Battle BattleRecord(const BattleState& s, const std::string& timer,
                             const std::function<Readiness(const Fighter&)>& readiness,
                             const std::map<std::string, int>* experience);

}  // namespace realm::game
