#pragma once
// The chat's kept history in the realm's database: the newest messages of each channel, so a
// restarted realm still answers the history. A channel is named as ChatChannels names it
// ("general", "local:LANGUAGE", "private:A\nB"); the message is kept as the JSON the players
// receive. Thread: the realm's event thread only.
#include <cstddef>
#include <string>
#include <vector>

#include "protocol/Records.h"

struct sqlite3;

namespace realm::game {

struct KeptChatMessage {
  std::string channel;
  velmora::ChatMessage message;
};

class ChatHistory {
 public:
  ChatHistory(sqlite3* db, std::size_t perChannel) : db_(db), perChannel_(perChannel) {}

  // Stores the message in its channel and drops the channel's older messages beyond the limit,
  // in one transaction (nothing is stored when it fails).
  void Keep(const std::string& channel, const velmora::ChatMessage& message);

  // Every kept message in the order the realm accepted them. A row that no longer reads as a
  // chat message is passed over with a log line.
  std::vector<KeptChatMessage> Load() const;

 private:
  sqlite3* db_;
  std::size_t perChannel_;
};

}  // namespace realm::game
