#pragma once
// The game's session tokens: one per account, issued by the token exchange, replaced by the
// next exchange. Only a SHA-256 digest of each token is stored, so the database never holds a
// usable token. Thread: the realm's event thread only.
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;

namespace realm::game {

class Sessions {
 public:
  explicit Sessions(sqlite3* db) : db_(db) {}

  // A fresh random token (32 random bytes as hex) for the account; the previous one stops
  // working. The token is registered with the log's redaction filter.
  std::string Issue(std::string_view accountId, std::int64_t now);

  // True when `token` is the account's current session token.
  bool Belongs(std::string_view token, std::string_view accountId) const;

 private:
  sqlite3* db_;
};

}  // namespace realm::game
