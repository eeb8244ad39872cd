/*
 * Decides whether a chat message may be sent, who receives it, and which past messages a hero
 * sees. Admit checks the text and the sender's rate, Recipients picks from the online listeners,
 * and Remember files the message in memory under the string made by ChannelKey. History rebuilds
 * the same key strings to find a hero's channels, so the key format is shared by ChannelKey,
 * History and ForgetParty and has to change in all of them together.
 */
#include "realm/game/ChatChannels.h"

#include <algorithm>

namespace realm::game {

namespace {

using velmora::ChatType;

std::string Or(const velmora::NullableString& s) {
  return s.value_or("");
}

}  // namespace

// Counts characters of UTF-8 text by skipping continuation bytes, whose top two bits are 10. For
// "é", bytes C3 A9, only C3 counts, so the result is 1 and not 2.
std::size_t CodePoints(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string ChatChannels::Reason(ChatRefusal refusal, const ChatLimits& limits) {
  switch (refusal) {
    case ChatRefusal::None:
      return "";
    case ChatRefusal::Empty:
      return "The message is empty.";
    case ChatRefusal::TooLong:
      return "The message is longer than " + std::to_string(limits.maxCharacters) +
             " characters; shorten it.";
    case ChatRefusal::RateLimited:
      return "Too many messages: at most " + std::to_string(limits.burst) + " every " +
             std::to_string(limits.window) + " seconds. Wait a moment and send again.";
    case ChatRefusal::Banned:
      return "This hero is banned from the chat.";
    case ChatRefusal::NoGuilds:
      return "There are no guild channels on this realm.";
    case ChatRefusal::NoRecipient:
      return "A private message needs an existing hero other than the sender in characterTo.";
    case ChatRefusal::NoParty:
      return "The sender is not in a party.";
  }
  return "";
}

ChatRefusal ChatChannels::Admit(std::string_view accountId, std::string_view text,
                                std::int64_t now) {
  if (text.empty()) return ChatRefusal::Empty;
  if (CodePoints(text) > limits_.maxCharacters) return ChatRefusal::TooLong;
  auto it = sent_.find(accountId);
  if (it == sent_.end())
    it = sent_.emplace(std::string(accountId), std::deque<std::int64_t>{}).first;
  // Sliding window of send times, oldest in front. With a window of 10 seconds and now = 100, a
  // message sent at 90 drops out and one sent at 91 still counts.
  auto& times = it->second;
  while (!times.empty() && times.front() <= now - limits_.window) times.pop_front();
  if (static_cast<int>(times.size()) >= limits_.burst) return ChatRefusal::RateLimited;
  // Only admitted messages are recorded, so repeated refused attempts don't lengthen the wait.
  times.push_back(now);
  return ChatRefusal::None;
}

std::vector<std::string> ChatChannels::Recipients(const velmora::ChatMessage& m,
                                                  const std::vector<ChatListener>& online) {
  std::vector<std::string> out;
  const std::string from = Or(m.characterFrom);
  for (const ChatListener& l : online) {
    bool gets = false;
    switch (m.chatType) {
      case ChatType::GENERAL:
        gets = true;
        break;
      case ChatType::LOCAL:
        gets = l.language == Or(m.language);
        break;
      case ChatType::PARTY:
        // The empty check keeps listeners without a party from matching a message whose partyId is
        // missing, which Or turns into an empty string as well.
        gets = !l.partyId.empty() && l.partyId == Or(m.partyId);
        break;
      case ChatType::PRIVATE:
        // The sender is included, so a private message is also delivered back to the hero who
        // wrote it.
        gets = l.accountId == from || l.accountId == Or(m.characterTo);
        break;
      default:
        break;
    }
    if (gets) out.push_back(l.accountId);
  }
  return out;
}

std::string ChatChannels::ChannelKey(const velmora::ChatMessage& m) {
  switch (m.chatType) {
    case ChatType::GENERAL:
      return "general";
    case ChatType::LOCAL:
      return "local:" + Or(m.language);
    case ChatType::PARTY:
      return "party:" + Or(m.partyId);
    case ChatType::PRIVATE: {
      // Ordering the two ids gives both directions one channel: ann to bob and bob to ann both
      // yield "private:ann\nbob".
      const auto a = Or(m.characterFrom), b = Or(m.characterTo);
      return "private:" + std::min(a, b) + "\n" + std::max(a, b);
    }
    default:
      return "";
  }
}

void ChatChannels::Remember(const velmora::ChatMessage& message) {
  const std::string key = ChannelKey(message);
  // Message types without a key, those that reach the default case, are not kept.
  if (key.empty()) return;
  auto& channel = history_[key];
  channel.push_back({++seq_, message});
  while (channel.size() > limits_.historyPerChannel) channel.pop_front();
}

std::vector<velmora::ChatMessage> ChatChannels::History(std::string_view accountId,
                                                        std::string_view language,
                                                        std::string_view partyId) const {
  // Gathers pointers first so that sorting moves no whole messages; they stay valid because
  // nothing here alters history_.
  std::vector<const Kept*> kept;
  const auto add = [&](const std::deque<Kept>& channel) {
    for (const Kept& k : channel) kept.push_back(&k);
  };
  const auto channel = [&](const std::string& key) {
    if (auto it = history_.find(key); it != history_.end()) add(it->second);
  };
  channel("general");
  channel("local:" + std::string(language));
  if (!partyId.empty()) channel("party:" + std::string(partyId));
  const std::string me(accountId);
  for (const auto& [key, messages] : history_) {
    if (!key.starts_with("private:")) continue;
    const auto nl = key.find('\n');
    // The 8 is the length of "private:". For "private:ann\nbob" the line break is at 11, so the
    // two parts are "ann" and "bob". The single condition adds the channel once even if both parts
    // are the same hero.
    if (key.substr(8, nl - 8) == me || key.substr(nl + 1) == me) add(messages);
  }
  // Messages come from several channels, so they are merged by date; seq, the order of arrival,
  // settles equal dates.
  std::sort(kept.begin(), kept.end(), [](const Kept* a, const Kept* b) {
    return a->message.createDate != b->message.createDate
               ? a->message.createDate < b->message.createDate
               : a->seq < b->seq;
  });
  std::vector<velmora::ChatMessage> out;
  out.reserve(kept.size());
  for (const Kept* k : kept) out.push_back(k->message);
  return out;
}

void ChatChannels::ForgetParty(std::string_view partyId) {
  history_.erase("party:" + std::string(partyId));
}

}  // namespace realm::game
