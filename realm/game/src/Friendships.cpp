/*
 * Stores each friendship or open request as two mirrored rows, one seen from each account. While a
 * request is open, waiting is 1 only in the row of the account that was asked; once accepted, both
 * rows have accepted 1 and waiting 0. Request, Answer and Delete read the caller's own row to
 * decide, then change both rows inside one transaction, so the pair never ends up half changed.
 */
#include "realm/game/Friendships.h"

#include <optional>

#include "realm/server/Statement.h"
#include "realm/server/Transaction.h"

namespace realm::game {

namespace {

// Reads the pair from the side of me; nullopt means there is neither a friendship nor a request.
std::optional<FriendRow> Row(sqlite3* db, std::string_view me, std::string_view other) {
  Statement q(db,
              "SELECT accepted, waiting FROM game_friends WHERE account_id = ? AND "
              "friend_account_id = ?");
  if (!q.Bind(1, me).Bind(2, other).Step()) return std::nullopt;
  return FriendRow{std::string(other), q.Int(0) != 0, q.Int(1) != 0};
}

// Writes one half of a pair, so the caller must insert the mirrored row in the same transaction.
void Insert(sqlite3* db, std::string_view me, std::string_view other, bool waiting,
            std::int64_t now) {
  Statement(db,
            "INSERT INTO game_friends(account_id, friend_account_id, accepted, waiting, "
            "created_at) VALUES(?, ?, 0, ?, ?)")
      .Bind(1, me)
      .Bind(2, other)
      .Bind(3, waiting ? 1 : 0)
      .Bind(4, now)
      .Run();
}

void RemovePair(sqlite3* db, std::string_view a, std::string_view b) {
  Statement(db,
            "DELETE FROM game_friends WHERE (account_id = ? AND friend_account_id = ?) OR "
            "(account_id = ? AND friend_account_id = ?)")
      .Bind(1, a)
      .Bind(2, b)
      .Bind(3, b)
      .Bind(4, a)
      .Run();
}

// The order of the two accounts does not matter. Clearing waiting along with setting accepted
// keeps a request from being answered twice.
void AcceptPair(sqlite3* db, std::string_view a, std::string_view b) {
  Statement(db,
            "UPDATE game_friends SET accepted = 1, waiting = 0 WHERE (account_id = ? AND "
            "friend_account_id = ?) OR (account_id = ? AND friend_account_id = ?)")
      .Bind(1, a)
      .Bind(2, b)
      .Bind(3, b)
      .Bind(4, a)
      .Run();
}

}  // namespace

std::vector<FriendRow> Friendships::Of(std::string_view accountId) const {
  // Returns open requests as well as friends; the two flags tell them apart.
  Statement q(db_,
              "SELECT friend_account_id, accepted, waiting FROM game_friends WHERE account_id = ? "
              "ORDER BY id");
  q.Bind(1, accountId);
  std::vector<FriendRow> rows;
  while (q.Step()) rows.push_back({q.Text(0), q.Int(1) != 0, q.Int(2) != 0});
  return rows;
}

FriendOutcome Friendships::Request(std::string_view from, std::string_view to, std::int64_t now) {
  Transaction tx(db_);
  const auto mine = Row(db_, from, to);
  FriendOutcome outcome = FriendOutcome::Requested;
  if (!mine) {
    Insert(db_, from, to, false, now);
    // If A asks B, A's row gets waiting 0 and B's gets 1, so only B can answer.
    Insert(db_, to, from, true, now);
  } else if (mine->accepted) {
    outcome = FriendOutcome::AlreadyFriends;
  } else if (mine->waitForMyApproval) {
    // The other side had already asked, so asking back counts as accepting and adds no rows.
    AcceptPair(db_, from, to);
    outcome = FriendOutcome::Accepted;
  } else {
    outcome = FriendOutcome::AlreadyRequested;
  }
  tx.Commit();
  return outcome;
}

FriendOutcome Friendships::Answer(std::string_view me, std::string_view other, bool accept) {
  Transaction tx(db_);
  const auto mine = Row(db_, me, other);
  // An account that sent the request has waiting 0 in its own row and lands here too. Nothing has
  // been written yet, so leaving without Commit loses nothing.
  if (!mine || mine->accepted || !mine->waitForMyApproval) return FriendOutcome::NoRequest;
  if (accept)
    AcceptPair(db_, me, other);
  else
    RemovePair(db_, me, other);
  tx.Commit();
  return accept ? FriendOutcome::Accepted : FriendOutcome::Declined;
}

FriendOutcome Friendships::Delete(std::string_view me, std::string_view other) {
  Transaction tx(db_);
  // Open requests have rows as well, so this also withdraws or drops a request.
  if (!Row(db_, me, other)) return FriendOutcome::NotFriends;
  RemovePair(db_, me, other);
  tx.Commit();
  return FriendOutcome::Deleted;
}

}  // namespace realm::game
