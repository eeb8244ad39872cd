/*
 * Moves gold, crystals and items between a hero and the vendors, working directly on the hero and
 * item tables. Buying checks the vendor stock first, then reads purse and bag and writes the
 * payment and the item in one transaction; selling checks ownership and does the reverse. The bag
 * helpers derive free cells from the item rows, so no separate count has to be kept in step.
 * VendorsKnown supplies the list of reachable vendors that Buy expects from its caller.
 */
#include "realm/game/Trade.h"

#include <algorithm>
#include <set>
#include <string>

#include "realm/game/HeroStore.h"
#include "realm/server/Statement.h"
#include "realm/server/Transaction.h"

namespace realm::game {

namespace {

// A snapshot of purse and bag, valid only as long as the rows do not change; Buy reads it inside
// its transaction for that reason.
struct Bag {
  int size = 0, gold = 0, crystals = 0;
  std::set<int> taken;  // bag cells holding an item
};

std::optional<Bag> ReadBag(sqlite3* db, std::string_view accountId) {
  Statement h(db, "SELECT inventory_size, gold, crystals FROM game_heroes WHERE account_id = ?");
  if (!h.Bind(1, accountId).Step()) return std::nullopt;
  Bag bag{static_cast<int>(h.Int(0)), static_cast<int>(h.Int(1)), static_cast<int>(h.Int(2)), {}};
  Statement q(db, "SELECT cell, equipped FROM game_items WHERE account_id = ?");
  q.Bind(1, accountId);
  while (q.Step()) {
    // Worn items and cells outside 0 to size - 1 take no space. The set counts two items on one
    // cell once.
    if (q.Int(1) == 0 && q.Int(0) >= 0 && q.Int(0) < bag.size)
      bag.taken.insert(static_cast<int>(q.Int(0)));
  }
  return bag;
}

// For example a bag of 3 with items on cells 0 and 2 has 3 - 2 = 1 free cell.
int FreeCells(const Bag& bag) {
  return bag.size - static_cast<int>(bag.taken.size());
}

// Takes the lowest gap: with cells 0 and 2 taken the result is 1. A full bag gives -1.
int FirstFreeCell(const Bag& bag) {
  for (int c = 0; c < bag.size; ++c)
    if (!bag.taken.contains(c)) return c;
  return -1;
}

std::optional<std::int64_t> OpenStack(sqlite3* db, std::string_view accountId,
                                      const ItemTemplate& t) {
  // Pieces that do not stack skip the query, so each one needs its own cell.
  if (t.maxStack <= 1) return std::nullopt;
  Statement q(db,
              "SELECT id FROM game_items WHERE account_id = ? AND template_id = ? AND equipped = 0 "
              "AND cell >= 0 AND count < ? ORDER BY cell LIMIT 1");
  if (!q.Bind(1, accountId).Bind(2, t.id).Bind(3, t.maxStack).Step()) return std::nullopt;
  return q.Int(0);
}

// Adds the amount, so a purchase passes a negative one. Currency 1 means crystals and other values
// gold, the same split as in Buy. The balance is not checked here; Buy does that beforehand.
void Pay(sqlite3* db, std::string_view accountId, int currency, int amount) {
  const char* sql = currency == 1
                        ? "UPDATE game_heroes SET crystals = crystals + ? WHERE account_id = ?"
                        : "UPDATE game_heroes SET gold = gold + ? WHERE account_id = ?";
  Statement u(db, sql);
  u.Bind(1, amount).Bind(2, accountId).Run();
}

}  // namespace

// Nothing means there is no hero, which callers must keep apart from false.
std::optional<bool> Trade::BagFull(std::string_view accountId) const {
  const auto bag = ReadBag(db_, accountId);
  if (!bag) return std::nullopt;
  return FreeCells(*bag) <= 0;
}

// A vendor counts as known once the hero has explored the exact cell of its enabled tile. Ids keep
// the order of the tiles and appear once.
std::vector<int> VendorsKnown(const Content& content, const std::vector<Cell>& explored) {
  constexpr int kCastle = 0, kVendor = 1;  // LocationType
  std::vector<int> out;
  auto add = [&out](int id) {
    if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  };
  for (const Tile& t : content.tiles) {
    if (!t.enabled || (t.type != kCastle && t.type != kVendor)) continue;
    const bool found = std::any_of(explored.begin(), explored.end(),
                                   [&t](const Cell& c) { return c.x == t.x && c.y == t.y; });
    if (!found) continue;
    add(t.vendorId);
    // A castle can house a second vendor under the next id: vendorId 4 also adds 5 if the content
    // has a vendor 5.
    if (t.type == kCastle && content.vendors.contains(t.vendorId + 1)) add(t.vendorId + 1);
  }
  return out;
}

// A null list searches all vendors, while an empty one matches none. Buy uses both forms to tell
// an item nobody sells from one that is out of reach.
bool Trade::ForSale(std::int64_t templateId, const std::vector<int>* vendors) const {
  return std::any_of(content_.vendors.begin(), content_.vendors.end(), [&](const auto& v) {
    if (vendors && std::find(vendors->begin(), vendors->end(), v.first) == vendors->end())
      return false;
    const auto& stock = v.second.items;
    return std::find(stock.begin(), stock.end(), templateId) != stock.end();
  });
}

TradeStatus Trade::Buy(std::string_view accountId, std::int64_t templateId,
                       const std::vector<int>& vendors) {
  const ItemTemplate* t = content_.Item(templateId);
  if (!t || !ForSale(templateId)) return TradeStatus::NotForSale;
  if (!ForSale(templateId, &vendors)) return TradeStatus::OutOfReach;
  // The balance and bag are read inside the transaction that spends them. The refusals below
  // return before the first write.
  Transaction tx(db_);
  const auto bag = ReadBag(db_, accountId);
  if (!bag) return TradeStatus::NoHero;
  const bool crystals = t->currency == 1;
  if (crystals && bag->crystals < t->buyPrice) return TradeStatus::NotEnoughCrystals;
  if (!crystals && bag->gold < t->buyPrice) return TradeStatus::NotEnoughGold;
  // A piece that stacks tops up the first bag stack of its kind with room; only a new stack
  // needs a free cell.
  if (const auto stack = OpenStack(db_, accountId, *t)) {
    Pay(db_, accountId, t->currency, -t->buyPrice);
    Statement grow(db_, "UPDATE game_items SET count = count + 1 WHERE id = ?");
    grow.Bind(1, *stack).Run();
    tx.Commit();
    return TradeStatus::Done;
  }
  // Reached only when no stack has room, so a full bag can still take one more piece of an open
  // stack.
  const int cell = FirstFreeCell(*bag);
  if (cell < 0) return TradeStatus::BagFull;
  Pay(db_, accountId, t->currency, -t->buyPrice);
  Statement add(db_, std::string("INSERT INTO game_items(id, account_id, template_id, cell, "
                                 "equipped, count) VALUES(") +
                         kNextOwnedItemId + ", ?, ?, ?, 0, 1)");
  add.Bind(1, accountId).Bind(2, templateId).Bind(3, cell).Run();
  tx.Commit();
  return TradeStatus::Done;
}

TradeStatus Trade::Sell(std::string_view accountId, std::int64_t itemId) {
  Transaction tx(db_);
  Statement q(
      db_, "SELECT template_id, equipped, count FROM game_items WHERE id = ? AND account_id = ?");
  if (!q.Bind(1, itemId).Bind(2, accountId).Step()) return TradeStatus::NotOwned;
  // Worn items must be taken off first; the refusal leaves the row untouched.
  if (q.Int(1) != 0) return TradeStatus::Worn;
  const ItemTemplate* t = content_.Item(q.Int(0));
  // A stack is sold whole. A count below 1 pays as one piece, and three pieces at 10 pay 30.
  const int count = std::max(1, static_cast<int>(q.Int(2)));
  // An item whose template has left the content has no price, so it is removed without payment.
  if (t) Pay(db_, accountId, t->currency, t->sellPrice * count);
  Statement del(db_, "DELETE FROM game_items WHERE id = ? AND account_id = ?");
  del.Bind(1, itemId).Bind(2, accountId).Run();
  tx.Commit();
  return TradeStatus::Done;
}

}  // namespace realm::game
