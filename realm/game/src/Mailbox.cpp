/*
 * Stores letters and their attached rewards, and pays the rewards out to the hero. Send writes a
 * letter with one row per reward, Letters reads them back for the client, and Take moves one kind
 * of reward into the hero's possession and deletes its rows. Reward rows know their letter but not
 * its account, so Delete and Take ask Owns before touching them.
 */
#include "realm/game/Mailbox.h"

#include <stdexcept>

#include <set>

#include "realm/game/Views.h"
#include "realm/server/Statement.h"
#include "realm/server/Transaction.h"

namespace realm::game {

namespace {

// One row of game_mail_rewards. The type decides whether item, consumable or neither matters when
// it is paid.
struct StoredReward {
  std::int64_t id = 0;
  int type = 0;
  std::int64_t item = 0, consumable = 0;
  int count = 1;
};

std::vector<StoredReward> Rewards(sqlite3* db, std::int64_t mailId) {
  Statement q(db,
              "SELECT id, type, item_template_id, consumable_id, count FROM game_mail_rewards "
              "WHERE mail_id = ? ORDER BY id");
  q.Bind(1, mailId);
  std::vector<StoredReward> out;
  while (q.Step())
    out.push_back(
        {q.Int(0), static_cast<int>(q.Int(1)), q.Int(2), q.Int(3), static_cast<int>(q.Int(4))});
  return out;
}

// Bag cells (0 .. size - 1) no item lies in.
std::vector<int> FreeCells(sqlite3* db, std::string_view accountId) {
  Statement size(db, "SELECT inventory_size FROM game_heroes WHERE account_id = ?");
  // Without a hero there are no cells, so taking items ends in BagFull.
  if (!size.Bind(1, accountId).Step()) return {};
  const int cells = static_cast<int>(size.Int(0));
  // Worn items occupy no cell. With 5 cells and items in 0 and 2, the result is 1, 3, 4.
  Statement used(db, "SELECT cell FROM game_items WHERE account_id = ? AND equipped = 0");
  used.Bind(1, accountId);
  std::set<int> taken;
  while (used.Step()) taken.insert(static_cast<int>(used.Int(0)));
  std::vector<int> free;
  for (int c = 0; c < cells; ++c)
    if (!taken.contains(c)) free.push_back(c);
  return free;
}

// A column name cannot be bound, so it becomes part of the SQL text and must be a fixed name from
// the code; Take passes "gold" or "crystals".
void AddToHero(sqlite3* db, const char* column, std::string_view accountId, int amount) {
  Statement(db, std::string("UPDATE game_heroes SET ") + column + " = " + column +
                    " + ? WHERE account_id = ?")
      .Bind(1, amount)
      .Bind(2, accountId)
      .Run();
}

}  // namespace

// Opens no transaction, so a caller can make the letter part of its own, as
// HeroStore::CreateIfMissing does.
std::int64_t Mailbox::Send(std::string_view accountId, const MailDef& letter, std::int64_t now) {
  Statement mail(db_,
                 "INSERT INTO game_mail(account_id, title, message, created_at) "
                 "VALUES(?, ?, ?, ?) RETURNING id");
  mail.Bind(1, accountId).Bind(2, letter.title).Bind(3, letter.message).Bind(4, now);
  if (!mail.Step()) throw std::runtime_error("the new letter got no id");
  // RETURNING delivers the new id as a result row; it is needed to tie the rewards below to the
  // letter.
  const std::int64_t id = mail.Int(0);
  mail.Run();
  Statement reward(db_,
                   "INSERT INTO game_mail_rewards(mail_id, type, item_template_id, consumable_id, "
                   "count) VALUES(?, ?, ?, ?, ?)");
  for (const auto& r : letter.rewards) {
    reward.Bind(1, id).Bind(2, r.type).Bind(3, r.item).Bind(4, r.consumable).Bind(5, r.count).Run();
    reward.Reset();
  }
  return id;
}

// Newest letters first. The rewards are read in a second pass, with one query per letter.
std::vector<velmora::GameEmail> Mailbox::Letters(std::string_view accountId) const {
  Statement q(db_,
              "SELECT id, title, message, is_read FROM game_mail WHERE account_id = ? ORDER BY "
              "id DESC");
  q.Bind(1, accountId);
  std::vector<velmora::GameEmail> out;
  while (q.Step()) {
    velmora::GameEmail e;
    e.id = q.Int(0);
    e.accountId = std::string(accountId);
    e.title = q.Text(1);
    e.message = q.Text(2);
    e.isRead = q.Int(3) != 0;
    // Creates the list now, so a letter without rewards has an empty one and the push_back calls
    // below have a target.
    e.emailRewards.emplace();
    out.push_back(std::move(e));
  }
  for (auto& e : out) {
    for (const StoredReward& r : Rewards(db_, e.id)) {
      auto w = std::make_shared<velmora::EmailReward>();
      w->id = r.id;
      w->type = static_cast<velmora::DropType>(r.type);
      w->emailId = e.id;
      w->count = r.count;
      // Without content the rewards carry id, type and count but no item or consumable details.
      if (content_ == nullptr) {
        e.emailRewards->push_back(w);
        continue;
      }
      // An id the content does not know leaves the field unset; the reward is still listed.
      if (const ItemTemplate* t = content_->Item(r.item); t != nullptr)
        w->item = MakeItem(*t, nullptr);
      if (auto c = content_->consumables.find(r.consumable); c != content_->consumables.end())
        w->consumables = MakeConsumablesBase(c->second);
      e.emailRewards->push_back(w);
    }
  }
  return out;
}

int Mailbox::UnreadCount(std::string_view accountId) const {
  Statement q(db_, "SELECT COUNT(*) FROM game_mail WHERE account_id = ? AND is_read = 0");
  return q.Bind(1, accountId).Step() ? static_cast<int>(q.Int(0)) : 0;
}

bool Mailbox::Owns(std::string_view accountId, std::int64_t mailId) const {
  Statement q(db_, "SELECT 1 FROM game_mail WHERE id = ? AND account_id = ?");
  return q.Bind(1, mailId).Bind(2, accountId).Step();
}

bool Mailbox::MarkRead(std::string_view accountId, std::int64_t mailId) {
  Statement q(db_, "UPDATE game_mail SET is_read = 1 WHERE id = ? AND account_id = ?");
  q.Bind(1, mailId).Bind(2, accountId).Run();
  return q.Changes() > 0;
}

bool Mailbox::Delete(std::string_view accountId, std::int64_t mailId) {
  Transaction tx(db_);
  // The deletes below filter by letter id alone, so this check is what keeps them to the account's
  // own mail.
  if (!Owns(accountId, mailId)) return false;
  Statement(db_, "DELETE FROM game_mail_rewards WHERE mail_id = ?").Bind(1, mailId).Run();
  Statement(db_, "DELETE FROM game_mail WHERE id = ?").Bind(1, mailId).Run();
  tx.Commit();
  return true;
}

// Paying and deleting the reward rows share one transaction, so a reward is not paid without being
// used up. Rewards of other types stay with the letter.
TakeOutcome Mailbox::Take(std::string_view accountId, std::int64_t mailId, velmora::DropType type) {
  Transaction tx(db_);
  if (!Owns(accountId, mailId)) return TakeOutcome::NoLetter;
  std::vector<StoredReward> kind;
  for (const StoredReward& r : Rewards(db_, mailId))
    if (r.type == static_cast<int>(type)) kind.push_back(r);
  if (kind.empty()) return TakeOutcome::NothingLeft;
  if (type == velmora::DropType::ITEM) {
    const std::vector<int> free = FreeCells(db_, accountId);
    // All or nothing: three item rewards and two free cells pay none. Each reward needs a cell of
    // its own, even if a matching stack lies in the bag.
    if (free.size() < kind.size()) return TakeOutcome::BagFull;
    Statement item(db_,
                   "INSERT INTO game_items(account_id, template_id, cell, equipped, count) "
                   "VALUES(?, ?, ?, 0, ?)");
    for (std::size_t i = 0; i < kind.size(); ++i) {
      item.Bind(1, accountId).Bind(2, kind[i].item).Bind(3, free[i]).Bind(4, kind[i].count).Run();
      item.Reset();
    }
  } else if (type == velmora::DropType::GOLD || type == velmora::DropType::CRYSTAL) {
    // Summed first so the hero is updated once: rewards of 100 and 50 add 150.
    int total = 0;
    for (const StoredReward& r : kind) total += r.count;
    AddToHero(db_, type == velmora::DropType::GOLD ? "gold" : "crystals", accountId, total);
  } else {
    // Reached by every type other than items, gold and crystals. The upsert adds to what is held:
    // 2 plus a reward of 3 makes 5.
    Statement add(db_,
                  "INSERT INTO game_consumables(account_id, consumable_id, count) VALUES(?, ?, ?) "
                  "ON CONFLICT(account_id, consumable_id) DO UPDATE SET count = count + "
                  "excluded.count");
    for (const StoredReward& r : kind) {
      add.Bind(1, accountId).Bind(2, r.consumable).Bind(3, r.count).Run();
      add.Reset();
    }
  }
  // Removing the paid rows is what makes a second take return NothingLeft.
  Statement(db_, "DELETE FROM game_mail_rewards WHERE mail_id = ? AND type = ?")
      .Bind(1, mailId)
      .Bind(2, static_cast<int>(type))
      .Run();
  tx.Commit();
  return TakeOutcome::Paid;
}

}  // namespace realm::game
