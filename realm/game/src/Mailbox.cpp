#include "realm/game/Mailbox.h"

#include <stdexcept>

#include "realm/server/Statement.h"

namespace realm::game {

std::int64_t Mailbox::Send(std::string_view accountId, const MailDef& letter, std::int64_t now) {
  Statement mail(db_,
                 "INSERT INTO game_mail(account_id, title, message, created_at) "
                 "VALUES(?, ?, ?, ?) RETURNING id");
  mail.Bind(1, accountId).Bind(2, letter.title).Bind(3, letter.message).Bind(4, now);
  if (!mail.Step()) throw std::runtime_error("the new letter got no id");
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

}  // namespace realm::game
