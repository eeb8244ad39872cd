#pragma once
// What the world remembers besides explored cells: each location's win counter and the last cell
// each hero reported standing on (kept for the pushes of the hero's party). Every method is one
// short transaction with bound parameters. Thread: the realm's event thread only.
//
// The battle engine calls AddWin when a battle at a location is won; the counter shows as the
// location's winPlayer.
#include <cstdint>
#include <functional>
#include <string>
#include <optional>
#include <string_view>

#include "realm/game/HeroStore.h"

struct sqlite3;

namespace realm::game {

class WorldProgress {
 public:
  explicit WorldProgress(sqlite3* db) : db_(db) {}

  int Wins(std::int64_t tileId) const;
  // One more win at the location; gives the new count.
  int AddWin(std::int64_t tileId);

  // The last cell the hero reported, or none before the first report.
  std::optional<Cell> Position(std::string_view accountId) const;
  void SetPosition(std::string_view accountId, Cell cell, std::int64_t now);
  // Called after each stored position (the party relays it to the hero's companions).
  void OnMoved(std::function<void(const std::string& accountId, Cell cell)> handler) {
    moved_ = std::move(handler);
  }

 private:
  sqlite3* db_;
  std::function<void(const std::string&, Cell)> moved_;
};

}  // namespace realm::game
