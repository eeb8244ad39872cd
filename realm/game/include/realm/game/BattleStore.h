#pragma once
// Battles in the realm's database: how each began (seed, kind, location, every fighter's record)
// and the choices of every resolved round, so an unfinished battle is rebuilt after a restart by
// replaying them; and, in the same transaction as a battle's last round, what the heroes took
// away from it. Tables under the module name "battles". Thread: the realm's event thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Records.h"
#include "realm/game/BattleState.h"

struct sqlite3;

namespace realm::game {

struct StartFighter {
  int team = 1;
  bool monster = false;
  velmora::VelmoraCharacter record;
};

// A potion or elixir a hero drank between rounds: applied after `afterRound` rounds were
// resolved, before the next one.
struct StoredDrink {
  int afterRound = 0;
  std::string fighter;
  std::int64_t potion = 0;  // item template id
};

struct StoredBattle {
  std::string id;
  std::uint64_t seed = 0;
  velmora::BattleType type = velmora::BattleType::NPC;
  std::int64_t locationId = 0;
  std::vector<StartFighter> fighters;
  std::vector<Choices> rounds;      // rounds[i] resolved round i + 1
  std::vector<StoredDrink> drinks;  // in the order they were drunk
};

// What a hero keeps after a battle.
struct HeroResult {
  std::string accountId;
  int lvl = 1, exp = 0, points = 0, hp = 0, mp = 0;
};

class BattleStore {
 public:
  explicit BattleStore(sqlite3* db);

  void Create(const StoredBattle& battle, std::int64_t now);
  void AddRound(std::string_view battleId, int round, const Choices& choices);
  // The last round, the end and the heroes' results, all or nothing.
  void Finish(std::string_view battleId, int round, const Choices& choices, int winnerTeam,
              const std::vector<HeroResult>& heroes, std::int64_t now);

  std::optional<StoredBattle> Load(std::string_view battleId) const;
  std::vector<StoredBattle> Unfinished() const;
  // When the account's hero last left a battle (Unix seconds), if ever.
  std::optional<std::int64_t> LastBattleEnd(std::string_view accountId) const;

  // Records a drink; the caller holds the transaction that also takes the item from the bag.
  static void InsertDrink(sqlite3* db, std::string_view battleId, const StoredDrink& drink);

  static std::string ChoicesJson(const Choices& choices);
  // Throws std::runtime_error on a malformed text.
  static Choices ParseChoices(std::string_view json);

 private:
  void InsertRound(std::string_view battleId, int round, const Choices& choices);

  sqlite3* db_;
};

}  // namespace realm::game
