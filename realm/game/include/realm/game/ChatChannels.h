#pragma once
// The chat's rules without any I/O: who receives a message of each channel, the length and rate
// limits per player, and the recent history of each channel (general, local per language, party
// per party, private per pair of players). The history here is the realm's working copy; the
// database keeps it across restarts (ChatHistory). Thread: the realm's event thread only.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Records.h"

namespace realm::game {

// Why a message was refused; None when it may be sent.
enum class ChatRefusal {
  None,
  Empty,
  TooLong,
  RateLimited,
  Banned,
  NoGuilds,
  NoRecipient,
  NoParty
};

struct ChatLimits {
  std::size_t maxCharacters = 200;  // Unicode code points of the message text
  int burst = 5;                    // messages a player may send within `window` seconds
  std::int64_t window = 10;
  std::size_t historyPerChannel = 50;
};

// One signed-in player as the fan-out sees them.
struct ChatListener {
  std::string accountId;
  std::string language;
  std::string partyId;  // "" without a party
};

class ChatChannels {
 public:
  explicit ChatChannels(ChatLimits limits = {}) : limits_(limits) {}

  const ChatLimits& Limits() const { return limits_; }

  // The text of a refusal, for the player.
  static std::string Reason(ChatRefusal refusal, const ChatLimits& limits);

  // Checks the text's length and the sender's rate at `now` (seconds); an accepted message counts
  // towards the rate.
  ChatRefusal Admit(std::string_view accountId, std::string_view text, std::int64_t now);

  // The accounts among `online` that receive the message (the sender included, so every client
  // shows its own message only once the realm delivered it). General: everyone; local: the same
  // language; party: members of the message's party; private: the two players.
  static std::vector<std::string> Recipients(const velmora::ChatMessage& message,
                                             const std::vector<ChatListener>& online);

  // Keeps the message in its channel's history (the oldest beyond the limit drop out).
  void Remember(const velmora::ChatMessage& message);

  // What a player sees on opening the chat: general, local of `language`, their party's and their
  // private conversations, oldest first.
  std::vector<velmora::ChatMessage> History(std::string_view accountId, std::string_view language,
                                            std::string_view partyId) const;

  // Forgets a dissolved party's channel.
  void ForgetParty(std::string_view partyId);

  // The channel a message belongs to: "general", "local:LANGUAGE", "party:ID" or
  // "private:A\nB" (the two account ids in order); "" for a type without a channel.
  static std::string ChannelKey(const velmora::ChatMessage& message);

 private:
  ChatLimits limits_;
  struct Kept {
    std::int64_t seq = 0;  // arrival order, for messages of the same millisecond
    velmora::ChatMessage message;
  };
  std::map<std::string, std::deque<Kept>, std::less<>> history_;
  std::int64_t seq_ = 0;
  std::map<std::string, std::deque<std::int64_t>, std::less<>> sent_;  // account -> send times
};

// Code points of UTF-8 text (continuation bytes not counted).
std::size_t CodePoints(std::string_view text);

}  // namespace realm::game
