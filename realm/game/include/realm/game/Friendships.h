#pragma once
// Friendships in the realm's database: one row per direction. A request from A to B stores
// (A, B, waiting = 0) and (B, A, waiting = 1); an approval marks both accepted; a decline or a
// deletion removes both. Every method is one transaction. Thread: the realm's event thread only.
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace realm::game {

struct FriendRow {
  std::string friendAccountId;
  bool accepted = false;
  bool waitForMyApproval = false;
};

enum class FriendOutcome {
  Requested,
  Accepted,
  AlreadyFriends,
  AlreadyRequested,
  NoRequest,
  Declined,
  Deleted,
  NotFriends
};

class Friendships {
 public:
  explicit Friendships(sqlite3* db) : db_(db) {}

  // The account's rows, requests and friends, oldest first.
  std::vector<FriendRow> Of(std::string_view accountId) const;
  // A request from `from` to `to`; when `to` had already asked `from`, the two become friends.
  FriendOutcome Request(std::string_view from, std::string_view to, std::int64_t now);
  // `me` answers the request `other` sent.
  FriendOutcome Answer(std::string_view me, std::string_view other, bool accept);
  // Ends a friendship or withdraws a request, in both directions.
  FriendOutcome Delete(std::string_view me, std::string_view other);

 private:
  sqlite3* db_;
};

}  // namespace realm::game
