/*
 * Keeps the win counters of map locations and the last position of each account in SQLite. Writes
 * run in a Transaction of their own, so callers must not hold one open on the same connection:
 * SQLite refuses a BEGIN inside another.
 */
#include "realm/game/WorldProgress.h"

#include "realm/server/Statement.h"
#include "realm/server/Transaction.h"

namespace realm::game {

// A tile without a row has not been won yet and counts as 0.
int WorldProgress::Wins(std::int64_t tileId) const {
  Statement q(db_, "SELECT wins FROM game_location_wins WHERE tile_id = ?");
  return q.Bind(1, tileId).Step() ? static_cast<int>(q.Int(0)) : 0;
}

int WorldProgress::AddWin(std::int64_t tileId) {
  Transaction tx(db_);
  Statement add(db_,
                "INSERT INTO game_location_wins(tile_id, wins) VALUES(?, 1) "
                "ON CONFLICT(tile_id) DO UPDATE SET wins = wins + 1");
  add.Bind(1, tileId).Run();
  // Read before the commit, while the write lock is held, so the result includes this win and no
  // later one: the first call for a tile returns 1, the second 2.
  const int wins = Wins(tileId);
  tx.Commit();
  return wins;
}

// Returns nullopt for an account that has not reported a position.
std::optional<Cell> WorldProgress::Position(std::string_view accountId) const {
  Statement q(db_, "SELECT x, y FROM game_positions WHERE account_id = ?");
  if (!q.Bind(1, accountId).Step()) return std::nullopt;
  return Cell{static_cast<int>(q.Int(0)), static_cast<int>(q.Int(1))};
}

void WorldProgress::SetPosition(std::string_view accountId, Cell cell, std::int64_t now) {
  Transaction tx(db_);
  Statement put(db_,
                "INSERT INTO game_positions(account_id, x, y, updated_at) VALUES(?, ?, ?, ?) "
                "ON CONFLICT(account_id) DO UPDATE SET x = excluded.x, y = excluded.y, "
                "updated_at = excluded.updated_at");
  put.Bind(1, accountId).Bind(2, cell.x).Bind(3, cell.y).Bind(4, now).Run();
  tx.Commit();
  // Called after the commit, so a listener finds the new position stored and an exception from it
  // cannot undo the write.
  if (moved_) moved_(std::string(accountId), cell);
}

}  // namespace realm::game
