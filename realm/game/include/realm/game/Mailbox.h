#pragma once
// In-game letters with their attachments. A letter belongs to one account; every method takes
// that account and finds nothing in another's letters. Taking a kind of attachment pays it out
// and removes it in the same transaction, so a second take finds nothing to pay. Thread: the
// realm's event thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Records.h"
#include "realm/game/Content.h"

struct sqlite3;

namespace realm::game {

enum class TakeOutcome { Paid, NothingLeft, NoLetter, BagFull };

class Mailbox {
 public:
  // Without the content, letters list their attachments without item and consumable details.
  explicit Mailbox(sqlite3* db, const Content* content = nullptr) : db_(db), content_(content) {}

  // Stores a letter; runs inside the caller's transaction when one is open. Returns its id.
  std::int64_t Send(std::string_view accountId, const MailDef& letter, std::int64_t now);

  // The account's letters, newest first, with what is still attached.
  std::vector<velmora::GameEmail> Letters(std::string_view accountId) const;
  int UnreadCount(std::string_view accountId) const;
  // False when the account has no such letter.
  bool MarkRead(std::string_view accountId, std::int64_t mailId);
  bool Delete(std::string_view accountId, std::int64_t mailId);
  // Pays out every attachment of that kind of the letter: items into free bag cells (all or none:
  // BagFull when they do not fit), gold, crystals and consumables onto the hero.
  TakeOutcome Take(std::string_view accountId, std::int64_t mailId, velmora::DropType type);

 private:
  bool Owns(std::string_view accountId, std::int64_t mailId) const;

  sqlite3* db_;
  const Content* content_;
};

}  // namespace realm::game
