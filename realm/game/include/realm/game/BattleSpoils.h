#pragma once
// Puts a battle's spoils into a hero's belongings, in one transaction: gold and crystals on the
// hero, consumables added to its stock, each item into the first free bag cell. Items for which
// the bag has no room are sent in one letter ("Spoils of battle") so nothing is lost.
// Thread: the realm's event thread only.
#include <cstdint>
#include <string_view>
#include <vector>

#include "realm/game/DropRoll.h"
#include "realm/game/Equipment.h"

struct sqlite3;

namespace realm::game {

class HeroStore;
class Mailbox;

struct GivenSpoils {
  std::vector<OwnedItem> items;  // the items now in the bag, with their ids and cells
  int mailed = 0;                // items sent by letter for want of room
};

class BattleSpoils {
 public:
  BattleSpoils(sqlite3* db, const HeroStore& heroes, Mailbox& mailbox)
      : db_(db), heroes_(heroes), mailbox_(mailbox) {}

  // Nothing happens for an account without a hero.
  GivenSpoils Give(std::string_view accountId, const Loot& loot, std::int64_t now);

 private:
  sqlite3* db_;
  const HeroStore& heroes_;
  Mailbox& mailbox_;
};

}  // namespace realm::game
