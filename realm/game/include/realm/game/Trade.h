#pragma once
// Buying from and selling to the vendors, and how full the bag is, in the realm's database. Every
// method is one short transaction with bound parameters; a refused trade changes nothing.
// Thread: the realm's event thread only.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "realm/game/Content.h"
#include "realm/game/HeroStore.h"

struct sqlite3;

namespace realm::game {

enum class TradeStatus {
  Done,
  NoHero,
  NotForSale,     // no vendor sells that template
  OutOfReach,     // vendors sell it, but none the hero has discovered
  BagFull,        // no free bag cell for the bought item
  NotEnoughGold,  // the price is in gold and the hero has less
  NotEnoughCrystals,
  NotOwned,  // selling an item the hero does not own
  Worn,      // worn items are taken off before they are sold
};

// The vendors a hero can trade with: those of every castle and stall it has discovered (lifted the
// fog from). A VENDOR location offers its own vendor; a castle its vendor and the one after it
// (its arena armoury: the castle and arena screens open vendors 1 and 2 in the first castle, 3 and
// 4 in the others). Switched-off locations offer nothing.
std::vector<int> VendorsKnown(const Content& content, const std::vector<Cell>& explored);

class Trade {
 public:
  Trade(sqlite3* db, const Content& content) : db_(db), content_(content) {}

  // True when every bag cell holds an item. nullopt without a hero.
  std::optional<bool> BagFull(std::string_view accountId) const;

  // Buys one of template `templateId` from one of `vendors` (those the hero can reach) at the
  // template's own price in its own currency: the money is taken and the item lands in the first
  // free bag cell.
  TradeStatus Buy(std::string_view accountId, std::int64_t templateId,
                  const std::vector<int>& vendors);
  // Sells one owned bag item (the whole stack): pays the template's sell price per piece in the
  // template's currency and removes the item.
  TradeStatus Sell(std::string_view accountId, std::int64_t itemId);

  // Whether any vendor has the template in stock (any of `vendors`, when given).
  bool ForSale(std::int64_t templateId, const std::vector<int>* vendors = nullptr) const;

 private:
  sqlite3* db_;
  const Content& content_;
};

}  // namespace realm::game
