/*
 * Keeps heroes, their items, consumables and explored cells in SQLite. CreateIfMissing writes a
 * whole new hero from the content's start settings, and the readers turn rows back into structs.
 * MoveItem loads the hero and items once, judges the move on that snapshot and then writes through
 * SetPlace and SetCount, which open no transaction and check nothing themselves. A worn item has
 * cell -1 and its equipped flag set; a bag item has a cell from 0 up to the inventory size.
 */
#include "realm/game/HeroStore.h"

#include <algorithm>
#include <set>

#include "protocol/Enums.h"
#include "realm/game/Mailbox.h"
#include "realm/server/Statement.h"
#include "realm/server/Transaction.h"

namespace realm::game {

namespace {

// Hero() reads these by position, so a column added or moved here shifts the indexes there.
constexpr const char* kHeroColumns =
    "id, account_id, name, avatar_id, lvl, exp, points, hp, mp, strength, agility, intuition, "
    "wisdom, vitality, intelligence, gold, crystals, inventory_size, arena_rating, skills_branch, "
    "no_ads, chat_ban";

int Int(const Statement& q, int column) {
  return static_cast<int>(q.Int(column));
}

}  // namespace

HeroStore::HeroStore(sqlite3* db, const Content& content, Mailbox& mailbox)
    : db_(db), content_(content), mailbox_(mailbox) {}

// Returns false and writes nothing when the account already has a hero. Hero, items, consumables,
// explored cells and welcome mail are committed together, so a hero is not left half made.
bool HeroStore::CreateIfMissing(std::string_view accountId, std::string_view language,
                                std::int64_t now) {
  Transaction tx(db_);
  Statement exists(db_, "SELECT 1 FROM game_heroes WHERE account_id = ?");
  if (exists.Bind(1, accountId).Step()) return false;

  const HeroStart& s = content_.start;
  // Items first (in memory) so the starting health and mana include the worn bonuses.
  std::vector<OwnedItem> items;
  // Id 0 is a placeholder; the INSERT below assigns the real one.
  for (auto id : s.equipped) items.push_back({0, id, -1, true, 1});
  int cell = 0;
  // Bag items take cells 0, 1, 2 and so on in content order.
  for (const auto& g : s.items) items.push_back({0, g.item, cell++, false, g.count});
  const BaseStats worn = WornStats(content_, s.stats, items);
  const Vitals v = MaxVitals(content_, 1, worn, items);

  Statement hero(db_,
                 "INSERT INTO game_heroes(account_id, name, avatar_id, lvl, exp, points, hp, mp, "
                 "strength, agility, intuition, wisdom, vitality, intelligence, gold, crystals, "
                 "inventory_size, language, created_at) "
                 "VALUES(?, NULL, ?, 1, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // Name, level and experience are literals in the SQL and use no parameter, so the avatar is
  // parameter 2 and the points are 3.
  hero.Bind(1, accountId).Bind(2, s.avatarId).Bind(3, s.points).Bind(4, v.maxHP).Bind(5, v.maxMP);
  // The six stats fill parameters 6 to 11, in the order the column list names them.
  for (int i = 0; i < 6; ++i) hero.Bind(6 + i, s.stats[static_cast<std::size_t>(i)]);
  hero.Bind(12, s.gold).Bind(13, s.crystals).Bind(14, s.inventorySize).Bind(15, language);
  hero.Bind(16, now).Run();

  // kNextOwnedItemId is spliced in as SQL text, not bound, so parameter 1 is the account.
  Statement item(db_, std::string("INSERT INTO game_items(id, account_id, template_id, cell, "
                                  "equipped, count) VALUES(") +
                          kNextOwnedItemId + ", ?, ?, ?, ?, ?)");
  for (const auto& it : items) {
    item.Bind(1, accountId).Bind(2, it.templateId).Bind(3, it.cell).Bind(4, it.equipped);
    item.Bind(5, it.count).Run();
    item.Reset();
  }
  Statement consumable(
      db_, "INSERT INTO game_consumables(account_id, consumable_id, count) VALUES(?, ?, ?)");
  for (const auto& c : s.consumables) {
    consumable.Bind(1, accountId).Bind(2, c.consumable).Bind(3, c.count).Run();
    consumable.Reset();
  }
  const MapInfo& m = content_.map;
  std::vector<Cell> start;
  // A square around the start, row by row: radius 1 gives 9 cells, fewer where the map's edge cuts
  // it. The position in the vector becomes seq, the order in which Explored returns them.
  for (int dy = -m.startExploredRadius; dy <= m.startExploredRadius; ++dy)
    for (int dx = -m.startExploredRadius; dx <= m.startExploredRadius; ++dx)
      if (m.Contains(m.startX + dx, m.startY + dy)) start.push_back({m.startX + dx, m.startY + dy});
  Statement cellInsert(db_, "INSERT INTO game_explored(account_id, seq, x, y) VALUES(?, ?, ?, ?)");
  for (std::size_t i = 0; i < start.size(); ++i) {
    cellInsert.Bind(1, accountId).Bind(2, static_cast<std::int64_t>(i));
    cellInsert.Bind(3, start[i].x).Bind(4, start[i].y).Run();
    cellInsert.Reset();
  }
  // Mailbox::Send opens no transaction of its own, so it can be called inside this one.
  for (const auto& letter : content_.welcomeMail) mailbox_.Send(accountId, letter, now);
  tx.Commit();
  return true;
}

std::optional<HeroRow> HeroStore::Hero(std::string_view accountId) const {
  Statement q(db_,
              std::string("SELECT ") + kHeroColumns + " FROM game_heroes WHERE account_id = ?");
  if (!q.Bind(1, accountId).Step()) return std::nullopt;
  HeroRow h;
  h.id = q.Int(0);
  h.accountId = q.Text(1);
  // A new hero has a NULL name until the player chooses one; h.name is then left untouched.
  if (!q.IsNull(2)) h.name = q.Text(2);
  h.avatarId = Int(q, 3);
  h.lvl = Int(q, 4);
  h.exp = Int(q, 5);
  h.points = Int(q, 6);
  h.hp = Int(q, 7);
  h.mp = Int(q, 8);
  // Columns 9 to 14, strength to intelligence.
  for (int i = 0; i < 6; ++i) h.stats[static_cast<std::size_t>(i)] = Int(q, 9 + i);
  h.gold = Int(q, 15);
  h.crystals = Int(q, 16);
  h.inventorySize = Int(q, 17);
  h.arenaRating = Int(q, 18);
  h.skillsBranch = Int(q, 19);
  h.noAds = q.Int(20) != 0;
  h.chatBan = q.Int(21) != 0;
  return h;
}

std::vector<OwnedItem> HeroStore::Items(std::string_view accountId) const {
  Statement q(db_,
              "SELECT id, template_id, cell, equipped, count FROM game_items WHERE account_id = ? "
              "ORDER BY id");
  q.Bind(1, accountId);
  std::vector<OwnedItem> out;
  while (q.Step()) out.push_back({q.Int(0), q.Int(1), Int(q, 2), q.Int(3) != 0, Int(q, 4)});
  return out;
}

// A row whose count has dropped to 0 may stay in the table; it is not reported.
std::vector<std::pair<std::int64_t, int>> HeroStore::Consumables(std::string_view accountId) const {
  Statement q(
      db_,
      "SELECT consumable_id, count FROM game_consumables WHERE account_id = ? AND count > 0 "
      "ORDER BY consumable_id");
  q.Bind(1, accountId);
  std::vector<std::pair<std::int64_t, int>> out;
  while (q.Step()) out.emplace_back(q.Int(0), Int(q, 1));
  return out;
}

void HeroStore::SetPlace(std::int64_t itemId, int cell, bool equipped) {
  Statement q(db_, "UPDATE game_items SET cell = ?, equipped = ? WHERE id = ?");
  q.Bind(1, cell).Bind(2, equipped).Bind(3, itemId).Run();
}

namespace {

// Every worn item still meets its requirements with the stats of the whole worn set, less its own
// bonus.
bool WornSetHolds(const Content& content, const HeroRow& hero, const std::vector<OwnedItem>& worn) {
  // The stats include the bonuses of the whole set, so each item's own bonus is taken off before
  // it is judged: with 11 strength in total, an item giving 2 is measured against 9. Items whose
  // template is gone are skipped.
  const BaseStats stats = WornStats(content, hero.stats, worn);
  for (const auto& it : worn) {
    const ItemTemplate* t = content.Item(it.templateId);
    if (t == nullptr) continue;
    BaseStats without = stats;
    for (std::size_t i = 0; i < 6; ++i) without[i] -= t->bonus[i];
    if (!MeetsRequirements(*t, hero.lvl, without)) return false;
  }
  return true;
}

}  // namespace

// Writes the count as given. MoveItem deletes a row that would reach 0 instead of calling this.
void HeroStore::SetCount(std::int64_t itemId, int count) {
  Statement q(db_, "UPDATE game_items SET count = ? WHERE id = ?");
  q.Bind(1, count).Bind(2, itemId).Run();
}

// Moves, merges, splits, puts on or takes off one item. The refusals come before the first write,
// so a refused move changes nothing. The second field of the result tells the caller that the worn
// set changed.
MoveResult HeroStore::MoveItem(std::string_view accountId, std::int64_t itemId, int cell,
                               bool equip, int count) {
  if (count < 0) return {MoveStatus::BadCount};
  Transaction tx(db_);
  const auto hero = Hero(accountId);
  if (!hero) return {MoveStatus::NotOwned};
  const auto items = Items(accountId);
  const auto mover = std::find_if(items.begin(), items.end(),
                                  [&](const OwnedItem& it) { return it.id == itemId; });
  if (mover == items.end()) return {MoveStatus::NotOwned};
  const ItemTemplate* tmpl = content_.Item(mover->templateId);
  if (tmpl == nullptr) return {MoveStatus::NotOwned};  // its template left the content
  if (count > mover->count) return {MoveStatus::CountBeyondStack};
  // A count of 0 stands for the whole stack.
  const int moving = count == 0 ? mover->count : count;
  const bool whole = moving == mover->count;

  // Finds the bag item in a cell, leaving out worn items and the mover itself.
  const auto occupant = [&](int c) {
    return std::find_if(items.begin(), items.end(), [&](const OwnedItem& it) {
      return !it.equipped && it.cell == c && it.id != itemId;
    });
  };
  // -1 for a worn mover, so no valid target cell equals it.
  const int oldCell = mover->equipped ? -1 : mover->cell;

  if (equip) {
    if (tmpl->itemType == static_cast<int>(velmora::ItemType::CONSUMABLE))
      return {MoveStatus::NotWearable};
    if (!whole) return {MoveStatus::CountBeyondStack};
    if (mover->equipped) return {MoveStatus::Moved};
    std::vector<OwnedItem> staying;
    std::vector<OwnedItem> displaced;
    // Worn items that compete for the slot are displaced and the others stay. One whose template
    // is gone cannot clash and stays.
    for (const auto& it : items) {
      const ItemTemplate* t = content_.Item(it.templateId);
      const bool clash = it.equipped && t != nullptr && SlotsClash(t->itemType, tmpl->itemType);
      if (it.equipped) (clash ? displaced : staying).push_back(it);
    }
    // Judged with the staying items alone: neither the new item's bonus nor that of a displaced
    // one may help to meet the requirements.
    if (!MeetsRequirements(*tmpl, hero->lvl, WornStats(content_, hero->stats, staying)))
      return {MoveStatus::RequirementsNotMet};
    // Losing a displaced item's bonus can leave a staying item short, so the set as it will be is
    // judged as well.
    std::vector<OwnedItem> after = staying;
    after.push_back(*mover);
    after.back().equipped = true;
    if (!WornSetHolds(content_, *hero, after)) return {MoveStatus::DependedOn};
    std::set<int> taken;
    for (const auto& it : items)
      if (!it.equipped && it.id != itemId && it.cell >= 0) taken.insert(it.cell);
    // The first displaced item takes the cell the mover leaves, later ones the lowest free cell,
    // and -1 if there is none. Each cell given out joins taken, so two displaced items do not land
    // in the same one.
    for (const auto& d : displaced) {
      int to = -1;
      if (oldCell >= 0 && !taken.contains(oldCell)) {
        to = oldCell;
      } else {
        for (int c = 0; c < hero->inventorySize && to < 0; ++c)
          if (!taken.contains(c)) to = c;
      }
      if (to >= 0) taken.insert(to);
      SetPlace(d.id, to, false);
    }
    SetPlace(itemId, -1, true);
    tx.Commit();
    return {MoveStatus::Moved, true};
  }

  if (cell < 0 || cell >= hero->inventorySize) return {MoveStatus::CellOutOfRange};
  if (mover->equipped) {
    if (!whole) return {MoveStatus::CountBeyondStack};
    std::vector<OwnedItem> after;
    for (const auto& it : items)
      if (it.equipped && it.id != itemId) after.push_back(it);
    // The bonus of the item taken off may be what another worn item rests on.
    if (!WornSetHolds(content_, *hero, after)) return {MoveStatus::DependedOn};
  }
  const auto other = occupant(cell);
  // Stacks merge only between bag items of one template that can stack; a worn mover is excluded.
  const bool sameKind = other != items.end() && other->templateId == mover->templateId &&
                        tmpl->maxStack > 1 && !mover->equipped;
  if (sameKind && cell != oldCell) {
    // With a maxStack of 10, moving 4 onto 6 fits, but onto 7 it is refused as a whole and nothing
    // is topped up.
    if (other->count + moving > tmpl->maxStack) return {MoveStatus::StackFull};
    SetCount(other->id, other->count + moving);
    if (whole) {
      Statement del(db_, "DELETE FROM game_items WHERE id = ?");
      del.Bind(1, itemId).Run();
    } else {
      SetCount(itemId, mover->count - moving);
    }
    tx.Commit();
    return {MoveStatus::Moved};
  }
  // Part of a stack becomes a new row in a free cell. From a stack of 10, moving 3 inserts a row
  // of 3 and leaves 7; aiming at its own cell changes nothing.
  if (!whole) {
    if (cell == oldCell) return {MoveStatus::Moved};
    if (other != items.end()) return {MoveStatus::CellTaken};
    Statement split(db_, std::string("INSERT INTO game_items(id, account_id, template_id, "
                                     "cell, equipped, count) VALUES(") +
                             kNextOwnedItemId + ", ?, ?, ?, 0, ?)");
    split.Bind(1, accountId).Bind(2, mover->templateId).Bind(3, cell).Bind(4, moving).Run();
    SetCount(itemId, mover->count - moving);
    tx.Commit();
    return {MoveStatus::Moved};
  }
  // Between two bag cells the items trade places: moving from cell 2 onto another item in cell 5
  // sends that one to 2.
  if (cell != oldCell && other != items.end()) SetPlace(other->id, oldCell, false);
  SetPlace(itemId, cell, false);
  tx.Commit();
  // The mover belongs to the snapshot read at the start, so this is whether it was worn before the
  // move.
  return {MoveStatus::Moved, mover->equipped};
}

// Gives nothing when the account does not own the item, otherwise whether it was worn. The flag is
// read before the row goes.
std::optional<bool> HeroStore::DeleteItem(std::string_view accountId, std::int64_t itemId) {
  Transaction tx(db_);
  Statement q(db_, "SELECT equipped FROM game_items WHERE id = ? AND account_id = ?");
  if (!q.Bind(1, itemId).Bind(2, accountId).Step()) return std::nullopt;
  const bool worn = q.Int(0) != 0;
  Statement del(db_, "DELETE FROM game_items WHERE id = ? AND account_id = ?");
  del.Bind(1, itemId).Bind(2, accountId).Run();
  tx.Commit();
  return worn;
}

std::vector<Cell> HeroStore::Explored(std::string_view accountId) const {
  Statement q(db_, "SELECT x, y FROM game_explored WHERE account_id = ? ORDER BY seq");
  q.Bind(1, accountId);
  std::vector<Cell> out;
  while (q.Step()) out.push_back({Int(q, 0), Int(q, 1)});
  return out;
}

void HeroStore::AddExplored(std::string_view accountId, const std::vector<Cell>& cells) {
  Transaction tx(db_);
  // The highest seq plus one, or 0 for an account without cells, since -1 + 1 = 0.
  Statement next(db_, "SELECT COALESCE(MAX(seq), -1) + 1 FROM game_explored WHERE account_id = ?");
  next.Bind(1, accountId).Step();
  std::int64_t seq = next.Int(0);
  Statement add(
      db_,
      "INSERT INTO game_explored(account_id, seq, x, y) VALUES(?, ?, ?, ?) ON CONFLICT DO NOTHING");
  for (const auto& c : cells) {
    add.Bind(1, accountId).Bind(2, seq).Bind(3, c.x).Bind(4, c.y).Run();
    // A cell already known is skipped by the INSERT and uses no number: after seq 8, one known and
    // one new cell store the new one as 9.
    if (add.Changes() > 0) ++seq;
    add.Reset();
  }
  tx.Commit();
}

// False means the account has no hero. The branch is stored unchecked.
bool HeroStore::SetSkillBranch(std::string_view accountId, int branch) {
  Statement q(db_, "UPDATE game_heroes SET skills_branch = ? WHERE account_id = ?");
  q.Bind(1, branch).Bind(2, accountId).Run();
  return q.Changes() > 0;
}

}  // namespace realm::game
