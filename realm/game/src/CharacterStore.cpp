/*
 * Reads and changes a hero's rows in the database, and lets a single UPDATE both test and take the
 * price of a paid change. The WHERE clause holds the condition (enough points, gold or crystals),
 * so a hero who cannot pay matches no row and Changes() turns that into a false return. Where a
 * payment goes together with further writes, a Transaction spans them, and leaving before Commit
 * gives up the payment too. The readers return an empty collection for an account without rows.
 */
#include "realm/game/CharacterStore.h"

#include <set>
#include <string>

#include "realm/server/Statement.h"
#include "realm/server/Transaction.h"

namespace realm::game {

namespace {

// Column names come from this fixed list, never from a request.
constexpr const char* kStatColumns[6] = {"strength", "agility",  "intuition",
                                         "wisdom",   "vitality", "intelligence"};

}  // namespace

bool CharacterStore::SpendPoint(std::string_view accountId, int stat) {
  // The range check has to come before the array access. The column name is then pasted into the
  // SQL because a placeholder can stand for a value but not for a column.
  if (stat < 0 || stat > 5) return false;
  const std::string column = kStatColumns[stat];
  Statement q(db_, "UPDATE game_heroes SET " + column + " = " + column +
                       " + 1, points = points - 1 WHERE account_id = ? AND points > 0");
  q.Bind(1, accountId).Run();
  return q.Changes() > 0;
}

bool CharacterStore::Reset(std::string_view accountId, const BaseStats& start, int refund,
                           int crystals, const std::vector<OwnedItem>& off, int bagSize) {
  Transaction tx(db_);
  // Payment and new stats are one statement, run before any item moves. The price is bound twice,
  // as parameter 8 to subtract and as 10 to compare, and both must stay equal or the balance could
  // drop below zero.
  Statement q(db_,
              "UPDATE game_heroes SET strength = ?, agility = ?, intuition = ?, wisdom = ?, "
              "vitality = ?, intelligence = ?, points = points + ?, crystals = crystals - ? "
              "WHERE account_id = ? AND crystals >= ?");
  for (int i = 0; i < 6; ++i) q.Bind(1 + i, start[static_cast<std::size_t>(i)]);
  q.Bind(7, refund).Bind(8, crystals).Bind(9, accountId).Bind(10, crystals).Run();
  if (q.Changes() == 0) return false;
  // Collects the bag cells already in use, so that items taken off land only in free ones.
  std::set<int> taken;
  Statement cells(db_, "SELECT cell FROM game_items WHERE account_id = ? AND equipped = 0");
  cells.Bind(1, accountId);
  while (cells.Step()) taken.insert(static_cast<int>(cells.Int(0)));
  Statement place(db_,
                  "UPDATE game_items SET equipped = 0, cell = ? WHERE id = ? AND account_id = ?");
  int cell = 0;
  // The cell counter never goes back, since everything before it is known to be taken. With cells
  // 0 and 2 in use and three items to place, they get cells 1, 3 and 4; a bagSize of 4 would fail
  // on the third and leave without Commit.
  for (const auto& it : off) {
    while (cell < bagSize && taken.contains(cell)) ++cell;
    if (cell >= bagSize) return false;  // the caller checked the room; keep everything as it was
    taken.insert(cell);
    place.Bind(1, cell).Bind(2, it.id).Bind(3, accountId).Run();
    place.Reset();
  }
  tx.Commit();
  return true;
}

bool CharacterStore::Renew(std::string_view accountId, int maxHP, int maxMP, int crystals) {
  Statement q(db_,
              "UPDATE game_heroes SET hp = ?, mp = ?, crystals = crystals - ? "
              "WHERE account_id = ? AND crystals >= ?");
  // Parameters 3 and 5 are the same price: one is subtracted, the other is the least balance that
  // lets the row match.
  q.Bind(1, maxHP).Bind(2, maxMP).Bind(3, crystals).Bind(4, accountId).Bind(5, crystals).Run();
  return q.Changes() > 0;
}

bool CharacterStore::SetBranch(std::string_view accountId, int branch, int crystals) {
  Statement q(db_,
              "UPDATE game_heroes SET skills_branch = ?, crystals = crystals - ? "
              "WHERE account_id = ? AND crystals >= ?");
  q.Bind(1, branch).Bind(2, crystals).Bind(3, accountId).Bind(4, crystals).Run();
  return q.Changes() > 0;
}

std::map<std::int64_t, int> CharacterStore::LearnedSkills(std::string_view accountId) const {
  Statement q(db_, "SELECT skill_id, level FROM game_skills WHERE account_id = ?");
  q.Bind(1, accountId);
  std::map<std::int64_t, int> out;
  while (q.Step()) out[q.Int(0)] = static_cast<int>(q.Int(1));
  return out;
}

bool CharacterStore::SetSkillLevel(std::string_view accountId, std::int64_t skillId, int level,
                                   int gold) {
  Transaction tx(db_);
  Statement pay(db_, "UPDATE game_heroes SET gold = gold - ? WHERE account_id = ? AND gold >= ?");
  pay.Bind(1, gold).Bind(2, accountId).Bind(3, gold).Run();
  if (pay.Changes() == 0) return false;
  // The upsert stores the level as given instead of adding to the old one, so the caller passes
  // the final level, for a first learning as well as for an upgrade.
  Statement set(db_,
                "INSERT INTO game_skills(account_id, skill_id, level) VALUES(?, ?, ?) "
                "ON CONFLICT(account_id, skill_id) DO UPDATE SET level = excluded.level");
  set.Bind(1, accountId).Bind(2, skillId).Bind(3, level).Run();
  tx.Commit();
  return true;
}

std::set<int> CharacterStore::OwnedLooks(std::string_view accountId) const {
  Statement q(db_, "SELECT avatar_id FROM game_looks WHERE account_id = ?");
  q.Bind(1, accountId);
  std::set<int> out;
  while (q.Step()) out.insert(static_cast<int>(q.Int(0)));
  return out;
}

bool CharacterStore::BuyLook(std::string_view accountId, int lookId, int gold, int crystals) {
  Transaction tx(db_);
  Statement pay(db_,
                "UPDATE game_heroes SET gold = gold - ?, crystals = crystals - ? "
                "WHERE account_id = ? AND gold >= ? AND crystals >= ?");
  // Both currencies must suffice in the same row. A look priced in only one of them passes 0 for
  // the other, which any balance that isn't negative meets.
  pay.Bind(1, gold).Bind(2, crystals).Bind(3, accountId).Bind(4, gold).Bind(5, crystals).Run();
  if (pay.Changes() == 0) return false;
  Statement own(db_,
                "INSERT INTO game_looks(account_id, avatar_id) VALUES(?, ?) "
                "ON CONFLICT DO NOTHING");
  own.Bind(1, accountId).Bind(2, lookId).Run();
  tx.Commit();
  return true;
}

void CharacterStore::SetAvatar(std::string_view accountId, int avatarId) {
  Statement q(db_, "UPDATE game_heroes SET avatar_id = ? WHERE account_id = ?");
  q.Bind(1, avatarId).Bind(2, accountId).Run();
}

}  // namespace realm::game
