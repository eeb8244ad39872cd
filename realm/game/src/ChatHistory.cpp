/*
 * Stores chat messages as encoded records in a table and reads them back in the order they were
 * written. Keep adds a row and trims its channel in one transaction, and Load returns what is
 * left, with the channel name beside each message.
 */
#include "realm/game/ChatHistory.h"

#include "base/Log.h"
#include "protocol/Json.h"
#include "realm/server/Statement.h"
#include "realm/server/Transaction.h"

namespace realm::game {

void ChatHistory::Keep(const std::string& channel, const velmora::ChatMessage& message) {
  Transaction tx(db_);
  Statement insert(db_,
                   "INSERT INTO game_chat_history (channel, created_at, record) VALUES (?, ?, ?)");
  insert.Bind(1, channel)
      .Bind(2, static_cast<std::int64_t>(message.createDate.time_since_epoch().count()))
      .Bind(3, velmora::Encode(message, {.ignoreNulls = true}))
      .Run();
  // A limit that is not above zero switches pruning off, and the channel grows without bound.
  if (perChannel_ > 0) {
    // The oldest message still kept; everything of the channel before it goes.
    Statement oldest(db_,
                     "SELECT id FROM game_chat_history WHERE channel = ? ORDER BY id DESC "
                     "LIMIT 1 OFFSET ?");
    // With a limit of 3 and channel ids 4, 7, 8 and 10, offset 2 from the newest lands on 7, and
    // only 4 is deleted. A channel with fewer rows than the limit yields no row, so nothing is
    // pruned.
    oldest.Bind(1, channel).Bind(2, static_cast<std::int64_t>(perChannel_ - 1));
    if (oldest.Step()) {
      Statement prune(db_, "DELETE FROM game_chat_history WHERE channel = ? AND id < ?");
      prune.Bind(1, channel).Bind(2, oldest.Int(0)).Run();
    }
  }
  tx.Commit();
}

std::vector<KeptChatMessage> ChatHistory::Load() const {
  std::vector<KeptChatMessage> out;
  Statement q(db_, "SELECT id, channel, record FROM game_chat_history ORDER BY id");
  while (q.Step()) {
    velmora::Ptr<velmora::ChatMessage> m;
    // One unreadable record must not cost the rest of the history, so it is logged with its id and
    // skipped. A record that decodes to a null pointer is skipped as well, just below.
    try {
      m = velmora::Decode<velmora::ChatMessage>(q.Text(2));
    } catch (const std::exception& e) {
      base::log::Warning("Chat history row {} is not a chat message ({}); passed over", q.Int(0),
                         e.what());
      continue;
    }
    if (!m) continue;
    out.push_back({q.Text(1), std::move(*m)});
  }
  return out;
}

}  // namespace realm::game
