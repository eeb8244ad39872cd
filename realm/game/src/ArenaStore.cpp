/*
 * Reads and writes arena results in the database: current ratings by account, the outcomes of
 * battles, and the best heroes within one league. Record adds to the stored rating in SQL, and Top
 * turns the floors of ArenaRules into a rating range.
 */
#include "realm/game/ArenaStore.h"

#include <climits>

#include "base/Statement.h"
#include "protocol/Enums.h"
#include "realm/game/ArenaRules.h"
#include "realm/server/Transaction.h"

namespace realm::game {

using base::sqlite::Statement;

std::map<std::string, int> ArenaStore::Ratings(const std::vector<std::string>& accounts) const {
  std::map<std::string, int> out;
  Statement q(db_, "SELECT arena_rating FROM game_heroes WHERE account_id = ?");
  for (const auto& a : accounts) {
    // An account with no hero row is left out of the map, so callers must not expect a key for
    // each account they pass.
    if (q.Bind(1, a).Step()) out[a] = static_cast<int>(q.Int(0));
    q.Reset();
  }
  return out;
}

void ArenaStore::Record(const std::vector<ArenaOutcome>& outcomes) {
  Transaction tx(db_);
  Statement rate(db_,
                 "UPDATE game_heroes SET arena_rating = MAX(0, arena_rating + ?) "
                 "WHERE account_id = ?");
  Statement count(db_,
                  "INSERT INTO game_arena(account_id, battles, wins, losses) VALUES(?, 1, ?, ?) "
                  "ON CONFLICT(account_id) DO UPDATE SET battles = battles + 1, "
                  "wins = wins + excluded.wins, losses = losses + excluded.losses");
  for (const auto& o : outcomes) {
    rate.Bind(1, o.change).Bind(2, o.accountId).Run();
    rate.Reset();
    // A score of exactly 0.5 adds a battle but neither a win nor a loss.
    count.Bind(1, o.accountId).Bind(2, o.score > 0.5 ? 1 : 0).Bind(3, o.score < 0.5 ? 1 : 0).Run();
    count.Reset();
  }
  tx.Commit();
}

std::vector<ArenaStanding> ArenaStore::Top(velmora::ArenaLeague league, int limit) const {
  const int low = LeagueFloor(league);
  int high = INT_MAX;
  // The range ends one point below the next league's floor: with GOLD next, SILVER covers 600 to
  // 999, while ABSOLUTE stays open upwards.
  const int next = velmora::EnumValue(league) + 1;
  if (next <= velmora::EnumValue(velmora::ArenaLeague::ABSOLUTE))
    high = LeagueFloor(static_cast<velmora::ArenaLeague>(next)) - 1;
  // The join leaves out heroes without a game_arena row.
  Statement q(db_,
              "SELECT h.account_id, COALESCE(h.name, ''), h.avatar_id, h.lvl, h.arena_rating, "
              "h.skills_branch FROM game_heroes h JOIN game_arena a ON a.account_id = h.account_id "
              "WHERE h.arena_rating BETWEEN ? AND ? ORDER BY h.arena_rating DESC, h.id LIMIT ?");
  q.Bind(1, low).Bind(2, high).Bind(3, limit);
  std::vector<ArenaStanding> out;
  while (q.Step())
    out.push_back({q.Text(0), q.Text(1), static_cast<int>(q.Int(2)), static_cast<int>(q.Int(3)),
                   static_cast<int>(q.Int(4)), static_cast<int>(q.Int(5))});
  return out;
}

}  // namespace realm::game
