#pragma once
// The arena's records in the database: each hero's rating (game_heroes.arena_rating) and its
// arena battles, wins and losses, and the league tables. Thread: the realm's event thread only.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Enums.h"

struct sqlite3;

namespace realm::game {

struct ArenaStanding {
  std::string accountId;
  std::string name;  // empty before the hero chose one
  int avatarId = 1, lvl = 1, rating = 0, skillsBranch = 0;
};

// One hero's outcome of an arena battle: the rating change and 1 win, 0.5 draw, 0 loss.
struct ArenaOutcome {
  std::string accountId;
  int change = 0;
  double score = 0;
};

class ArenaStore {
 public:
  explicit ArenaStore(sqlite3* db) : db_(db) {}

  // The ratings of these heroes (a hero without a row is left out).
  std::map<std::string, int> Ratings(const std::vector<std::string>& accounts) const;
  // Applies every outcome in one transaction (ratings never below 0).
  void Record(const std::vector<ArenaOutcome>& outcomes);
  // The heroes of a league who have fought in the arena, highest rating first (then the
  // longest-standing hero), at most `limit`.
  std::vector<ArenaStanding> Top(velmora::ArenaLeague league, int limit) const;

 private:
  sqlite3* db_;
};

}  // namespace realm::game
