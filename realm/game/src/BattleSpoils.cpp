/*
 * Hands a hero the loot of a battle inside one transaction: money and consumables are added to
 * what the hero has, and items go into free bag cells. Items that find no cell are gathered into
 * one letter and mailed. The result tells the caller which items were placed and how many loot
 * entries were mailed.
 */
#include "realm/game/BattleSpoils.h"

#include <sqlite3.h>

#include <set>

#include "base/Statement.h"
#include "realm/game/HeroStore.h"
#include "realm/game/Mailbox.h"
#include "realm/server/Transaction.h"

namespace realm::game {

namespace {

constexpr int kDropItem = 0;  // DropType ITEM

}  // namespace

GivenSpoils BattleSpoils::Give(std::string_view accountId, const Loot& loot, std::int64_t now) {
  using base::sqlite::Statement;
  GivenSpoils given;
  Transaction tx(db_);
  const auto hero = heroes_.Hero(accountId);
  // Nothing has been written yet, so an unknown hero simply gets an empty result.
  if (!hero) return given;
  if (loot.gold != 0 || loot.crystals != 0) {
    Statement money(db_,
                    "UPDATE game_heroes SET gold = gold + ?, crystals = crystals + ? "
                    "WHERE account_id = ?");
    money.Bind(1, loot.gold).Bind(2, loot.crystals).Bind(3, accountId).Run();
  }
  Statement stock(db_,
                  "INSERT INTO game_consumables(account_id, consumable_id, count) VALUES(?, ?, ?) "
                  "ON CONFLICT(account_id, consumable_id) DO UPDATE SET count = count + "
                  "excluded.count");
  for (const auto& c : loot.consumables) {
    stock.Bind(1, accountId).Bind(2, c.consumable).Bind(3, c.count).Run();
    stock.Reset();
  }
  std::set<int> taken;
  // Equipped items and those with a negative cell take up no room in the bag.
  for (const auto& it : heroes_.Items(accountId))
    if (!it.equipped && it.cell >= 0) taken.insert(it.cell);
  Statement put(db_, std::string("INSERT INTO game_items(id, account_id, template_id, cell, "
                                 "equipped, count) VALUES(") +
                         kNextOwnedItemId + ", ?, ?, ?, 0, ?)");
  MailDef letter{"Spoils of battle",
                 "Your bag was full, so these spoils of your last battle were sent here. Make room "
                 "in your bag and take them.",
                 {}};
  // The search never moves back, since cells behind it are taken. In a bag of 4 with cells 0 and 2
  // taken, three items go to cell 1, cell 3 and the letter.
  int cell = 0;
  for (const auto& item : loot.items) {
    while (cell < hero->inventorySize && taken.contains(cell)) ++cell;
    if (cell >= hero->inventorySize) {
      letter.rewards.push_back({kDropItem, item.item, 0, item.count});
      continue;
    }
    put.Bind(1, accountId).Bind(2, item.item).Bind(3, cell).Bind(4, item.count).Run();
    put.Reset();
    // The row id must be read before another insert on this connection replaces it.
    given.items.push_back({sqlite3_last_insert_rowid(db_), item.item, cell, false, item.count});
    taken.insert(cell);
  }
  if (!letter.rewards.empty()) {
    given.mailed = static_cast<int>(letter.rewards.size());
    mailbox_.Send(accountId, letter, now);
  }
  tx.Commit();
  return given;
}

}  // namespace realm::game
