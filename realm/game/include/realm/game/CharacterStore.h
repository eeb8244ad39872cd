#pragma once
// What the character sheet changes in the realm's database: stat points, the reset, restored
// health and mana, the skill branch, learned skill levels, owned and worn looks. Every method is
// one transaction with bound parameters and re-checks the money it takes in its own statement.
// Thread: the realm's event thread only.
#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "realm/game/Content.h"
#include "realm/game/Equipment.h"

struct sqlite3;

namespace realm::game {

class CharacterStore {
 public:
  explicit CharacterStore(sqlite3* db) : db_(db) {}

  // Moves one unspent point into base stat `stat` (0 .. 5); false when the hero has none.
  bool SpendPoint(std::string_view accountId, int stat);
  // Sets the base stats back to `start`, adds `refund` points, takes `crystals`, and puts the
  // `off` items into free bag cells (the caller checked there are enough). False when the
  // crystals are short.
  bool Reset(std::string_view accountId, const BaseStats& start, int refund, int crystals,
             const std::vector<OwnedItem>& off, int bagSize);
  // Fills health and mana for `crystals`; false when they are short.
  bool Renew(std::string_view accountId, int maxHP, int maxMP, int crystals);
  // Sets the branch for `crystals` (0 for the first choice); false when they are short.
  bool SetBranch(std::string_view accountId, int branch, int crystals);

  // Skill template id -> learned level, every branch's.
  std::map<std::int64_t, int> LearnedSkills(std::string_view accountId) const;
  // Sets the skill's level for `gold`; false when the gold is short.
  bool SetSkillLevel(std::string_view accountId, std::int64_t skillId, int level, int gold);

  std::set<int> OwnedLooks(std::string_view accountId) const;
  // Buys the look for gold or crystals; false when the money is short.
  bool BuyLook(std::string_view accountId, int lookId, int gold, int crystals);
  void SetAvatar(std::string_view accountId, int avatarId);

 private:
  sqlite3* db_;
};

}  // namespace realm::game
