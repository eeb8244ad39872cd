#pragma once
// Heroes and what they own (items, consumables, explored cells) in the realm's database (the
// locations' win counters are WorldProgress's). Every method is one short transaction with bound
// parameters. Thread: the realm's event thread only. Holds references to the connection and the
// content, which outlive it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "realm/game/Content.h"
#include "realm/game/Equipment.h"

struct sqlite3;

namespace realm::game {

class Mailbox;

// Owned items are numbered from kFirstOwnedItemId so that no owned item shares an id with an item
// template (a vendor's offer carries its template's id). The expression gives the next owned id
// inside an INSERT into game_items.
constexpr std::int64_t kFirstOwnedItemId = 1000000;
constexpr const char* kNextOwnedItemId =
    "(SELECT CASE WHEN COALESCE(MAX(id), 0) < 1000000 THEN 1000000 ELSE MAX(id) + 1 END "
    "FROM game_items)";

struct HeroRow {
  std::int64_t id = 0;
  std::string accountId;
  std::optional<std::string> name;  // chosen by the player after the first sign-in
  int avatarId = 1, lvl = 1, exp = 0, points = 0, hp = 0, mp = 0;
  BaseStats stats;  // without the worn items' bonuses
  int gold = 0, crystals = 0, inventorySize = 0, arenaRating = 0, skillsBranch = 0;
  bool noAds = false, chatBan = false;
};

struct Cell {
  int x = 0, y = 0;
  bool operator==(const Cell&) const = default;
};

enum class MoveStatus {
  Moved,
  NotOwned,
  CellOutOfRange,
  RequirementsNotMet,  // the hero's level or stats do not allow the item
  DependedOn,          // another worn item's requirements rest on this one
  BadCount,            // a negative count
  CountBeyondStack,    // more than the stack holds, or part of a stack put on
  StackFull,           // the target stack has no room for that many
  CellTaken,           // part of a stack onto a cell holding another item
  NotWearable,         // a potion or an elixir put on
};

struct MoveResult {
  MoveStatus status = MoveStatus::Moved;
  bool equipmentChanged = false;  // the hero's worn set, and so the hero, changed
};

class HeroStore {
 public:
  HeroStore(sqlite3* db, const Content& content, Mailbox& mailbox);

  // Creates the account's hero with the start kit, the explored cells around the start and the
  // welcome mail, unless the account has one. True when it was created.
  bool CreateIfMissing(std::string_view accountId, std::string_view language, std::int64_t now);

  std::optional<HeroRow> Hero(std::string_view accountId) const;
  std::vector<OwnedItem> Items(std::string_view accountId) const;
  std::vector<std::pair<std::int64_t, int>> Consumables(std::string_view accountId) const;

  // Puts one of the account's items into bag cell `cell` (0 .. inventory size - 1) or onto the
  // hero (`equip`). An item already in the target cell takes the mover's old cell (or none); worn
  // items whose slot the new one needs go back to the bag. `count` (0: the whole stack) moves part
  // of a stack: into a free cell it splits off a new stack, onto the same kind of item it merges,
  // up to the kind's maxStack. A move that would leave a worn item without the stats it needs is
  // refused. Nothing changes unless the answer is Moved.
  MoveResult MoveItem(std::string_view accountId, std::int64_t itemId, int cell, bool equip,
                      int count = 0);
  // Removes one of the account's items. nullopt when the account owns no such item; otherwise
  // whether it was worn.
  std::optional<bool> DeleteItem(std::string_view accountId, std::int64_t itemId);

  std::vector<Cell> Explored(std::string_view accountId) const;
  // Adds the cells not yet explored, in order; explored cells are never forgotten.
  void AddExplored(std::string_view accountId, const std::vector<Cell>& cells);

  // Sets the hero's skill branch; false when the account has no hero.
  bool SetSkillBranch(std::string_view accountId, int branch);

 private:
  void SetPlace(std::int64_t itemId, int cell, bool equipped);
  void SetCount(std::int64_t itemId, int count);

  sqlite3* db_;
  const Content& content_;
  Mailbox& mailbox_;
};

}  // namespace realm::game
