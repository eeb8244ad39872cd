/*
 * Ties socket sessions to accounts and routes their JSON messages. open_ maps every connected
 * session to its account, empty until AUTH succeeds, and live_ maps a signed-in account to its one
 * current session; the two must change together. OnText answers PING and AUTH itself and passes
 * other commands to the handlers registered with On, for signed-in sessions only. The send methods
 * and PushHero go the other way, from account to session through live_.
 */
#include "realm/game/Realtime.h"

#include <rapidjson/document.h>

#include "base/Log.h"
#include "protocol/Json.h"
#include "protocol/JsonReader.h"
#include "realm/game/Sessions.h"

namespace realm::game {

namespace {

constexpr std::uint16_t kNormalClosure = 1000;
constexpr std::uint16_t kPolicyViolation = 1008;

// An enumeration member given by name or by integer value.
template <class E>
std::optional<E> EnumField(const rapidjson::Value& object, const char* key) {
  // RapidJSON's operator[] asserts on a missing member, so presence is tested first.
  if (!object.HasMember(key)) return std::nullopt;
  const auto& v = object[key];
  if (v.IsString()) return velmora::EnumFromName<E>(v.GetString());
  if (v.IsInt64()) return velmora::EnumFromInt<E>(v.GetInt64());
  return std::nullopt;
}

// The view points into the parsed document and must not outlive it. A missing or non-string member
// reads as empty text.
std::string_view TextField(const rapidjson::Value& object, const char* key) {
  if (!object.HasMember(key) || !object[key].IsString()) return {};
  return {object[key].GetString(), object[key].GetStringLength()};
}

}  // namespace

Realtime::Realtime(SocketHub& hub, const Sessions& sessions, HeroSource hero)
    : hub_(hub), sessions_(sessions), hero_(std::move(hero)) {}

SocketHandler Realtime::Handler() {
  // Indexing creates the entry with an empty account, which means connected but not signed in. The
  // callbacks hold this, so the object must outlive their use.
  return {[this](SessionId s, const Request&) { open_[s]; },
          [this](SessionId s, const std::string& text) { OnText(s, text); },
          [this](SessionId s) {
            OnClose(s);
          }};
}

// The stat member is the same in every envelope, and character is left out altogether when the
// pointer is null.
std::string Realtime::Envelope(velmora::Command command, velmora::Code code,
                               const velmora::VelmoraCharacter* character) {
  std::string out = "{\"command\":\"";
  out += velmora::EnumName(command);
  out += "\",\"code\":\"";
  out += velmora::EnumName(code);
  out += "\",\"stat\":\"STRENGTH\"";
  if (character != nullptr) {
    out += ",\"character\":";
    out += velmora::Encode(*character, {.ignoreNulls = true});
  }
  out += '}';
  return out;
}

void Realtime::OnText(SessionId session, const std::string& text) {
  rapidjson::Document doc;
  std::string why;
  if (!velmora::ReadJson(text, doc, why)) {
    base::log::Warning("Socket session {} sent a frame that is not JSON ({}); dropped", session,
                       why);
    return;
  }
  if (!doc.IsObject()) {
    base::log::Warning("Socket session {} sent a frame that is not a JSON message; dropped",
                       session);
    return;
  }
  const auto command = EnumField<velmora::Command>(doc, "command");
  if (!command) {
    base::log::Warning("Socket session {} sent a message without a known command; ignored",
                       session);
    return;
  }
  switch (*command) {
    case velmora::Command::PING:
      hub_.Send(session, Envelope(velmora::Command::PING, velmora::Code::SUCCESS));
      return;
    case velmora::Command::AUTH:
      Authenticate(session, TextField(doc, "token"), TextField(doc, "id"));
      return;
    default: {
      const auto it = open_.find(session);
      // An entry alone is not enough, since sessions are entered in open_ before they sign in.
      const bool signedIn = it != open_.end() && !it->second.empty();
      const auto handler = handlers_.find(*command);
      if (!signedIn || handler == handlers_.end()) {
        base::log::Info("Socket session {} ({}) sent {}: not served {}", session,
                        signedIn ? "signed in" : "not signed in", velmora::EnumName(*command),
                        signedIn ? "by this realm yet" : "before AUTH");
        return;
      }
      velmora::Ptr<velmora::VelmoraMessage> message;
      try {
        // Up to here only the command was read. The full typed decoding is done just for commands
        // that have a handler and a signed-in sender.
        message = velmora::Decode<velmora::VelmoraMessage>(text);
      } catch (const velmora::DecodeError& e) {
        base::log::Warning("Socket session {} sent a {} message that does not decode ({}); ignored",
                           session, velmora::EnumName(*command), e.what());
        return;
      }
      if (!message) return;
      handler->second(Call{session, it->second, *message});
    }
  }
}

void Realtime::On(velmora::Command command, CommandHandler handler) {
  // One handler per command: registering again replaces the earlier one.
  handlers_[command] = std::move(handler);
}

// True means the text was handed to the hub for a live session, not that the client received it.
bool Realtime::SendToAccount(std::string_view accountId, const std::string& text) {
  const auto live = live_.find(accountId);
  if (live == live_.end()) return false;
  hub_.Send(live->second, text);
  return true;
}

void Realtime::SendToAccounts(const std::vector<std::string>& accountIds, std::string text) {
  // Accounts without a live session are skipped silently.
  std::vector<SessionId> sessions;
  sessions.reserve(accountIds.size());
  for (const std::string& account : accountIds)
    if (const auto live = live_.find(account); live != live_.end())
      sessions.push_back(live->second);
  hub_.Broadcast(sessions, std::move(text));
}

void Realtime::Authenticate(SessionId session, std::string_view token, std::string_view accountId) {
  std::optional<velmora::VelmoraCharacter> hero;
  // The hero is looked up only for a matching token, and an account without a hero ends in the
  // same refusal.
  if (sessions_.Belongs(token, accountId)) hero = hero_(accountId);
  if (!hero) {
    // No AUTH reply: the client applies every AUTH as the held character, and a refusal must
    // not wipe it. The close code alone tells the client to exchange its ID token again.
    base::log::Warning(
        "Socket session {} failed AUTH: the session token does not belong to "
        "the account; closing it with 1008",
        session);
    hub_.Close(session, kPolicyViolation);
    return;
  }
  const std::string account(accountId);
  // A session that signs in again (perhaps as another account) gives up its earlier account.
  if (const auto& previous = open_[session]; !previous.empty() && previous != account) {
    // The session check keeps an entry that already belongs to another connection of that account.
    if (const auto live = live_.find(previous); live != live_.end() && live->second == session)
      live_.erase(live);
  }
  if (const auto old = live_.find(account); old != live_.end() && old->second != session) {
    // The newer connection wins; the old one is told to stop without reconnecting.
    open_[old->second].clear();
    // Its account was cleared first, so the later OnClose for the old session finds nothing in
    // live_ and does not report as signed out a hero who is still connected. If account A moves
    // from session 1 to 2, open_[1] becomes empty and live_[A] becomes 2.
    hub_.Close(old->second, kNormalClosure);
  }
  live_[account] = session;
  open_[session] = account;
  // Sent before the handlers run, so the AUTH reply goes to the hub ahead of anything they send.
  hub_.Send(session, Envelope(velmora::Command::AUTH, velmora::Code::SUCCESS, &*hero));
  for (const auto& handler : signedIn_) handler(account);
}

void Realtime::OnSignedIn(std::function<void(const std::string&)> handler) {
  signedIn_.push_back(std::move(handler));
}

void Realtime::OnClose(SessionId session) {
  const auto it = open_.find(session);
  if (it == open_.end()) return;
  std::string left;
  // A session that never signed in, or was replaced by a newer one, fails this test and closes
  // without notice to the signedOut_ handlers.
  if (const auto live = live_.find(it->second); live != live_.end() && live->second == session) {
    // Copied before the erase, since the key dies with the entry. Both maps are up to date when
    // the handlers run, so they already see the account as offline.
    left = live->first;
    live_.erase(live);
  }
  open_.erase(it);
  if (!left.empty())
    for (const auto& handler : signedOut_) handler(left);
}

void Realtime::OnSignedOut(std::function<void(const std::string&)> handler) {
  signedOut_.push_back(std::move(handler));
}

// Reads the hero afresh, so call it after a change is stored. It does nothing for an account that
// is not connected.
void Realtime::PushHero(std::string_view accountId) {
  const auto live = live_.find(accountId);
  if (live == live_.end()) return;
  if (const auto hero = hero_(accountId))
    hub_.Send(live->second, Envelope(velmora::Command::UPDATE, velmora::Code::SUCCESS, &*hero));
}

// Goes to every open session, signed in or not, and returns how many there were.
int Realtime::RestartNotice() {
  const std::string notice = Envelope(velmora::Command::UPDATE, velmora::Code::UPDATE_DISCONNECTED);
  for (const auto& [session, account] : open_) hub_.Send(session, notice);
  return static_cast<int>(open_.size());
}

}  // namespace realm::game
