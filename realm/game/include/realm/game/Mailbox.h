#pragma once
// In-game letters with their attachments. Thread: the realm's event thread only.
#include <cstdint>
#include <string>
#include <string_view>

#include "realm/game/Content.h"

struct sqlite3;

namespace realm::game {

class Mailbox {
 public:
  explicit Mailbox(sqlite3* db) : db_(db) {}

  // Stores a letter; runs inside the caller's transaction when one is open. Returns its id.
  std::int64_t Send(std::string_view accountId, const MailDef& letter, std::int64_t now);

 private:
  sqlite3* db_;
};

}  // namespace realm::game
