#pragma once
// The real-time session at "/test": the envelope's AUTH and PING, one live session per account
// (a new AUTH replaces the old session, which is closed normally), pushes of the hero and the
// restart notice. Thread: the realm's event thread only (socket callbacks and handlers).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Records.h"
#include "realm/server/Router.h"
#include "realm/server/SocketHub.h"

namespace realm::game {

class Sessions;

class Realtime {
 public:
  // The hero of an account as the client holds it, or nothing when the account has none.
  using HeroSource = std::function<std::optional<velmora::VelmoraCharacter>(std::string_view)>;

  Realtime(SocketHub& hub, const Sessions& sessions, HeroSource hero);

  // A message of a signed-in session, for the handler of its command.
  struct Call {
    SessionId session;
    std::string accountId;
    const velmora::VelmoraMessage& message;
  };
  using CommandHandler = std::function<void(const Call&)>;
  // Serves `command` from signed-in sessions (AUTH and PING are the session's own). A message of
  // a session not signed in, or one that does not decode, is dropped with a log line.
  void On(velmora::Command command, CommandHandler handler);
  // Sends the text to the account's live session; false when it has none.
  bool SendToAccount(std::string_view accountId, const std::string& text);
  // Sends one text to the live sessions of the accounts (those without one are passed over); the
  // text is held once for all of them.
  void SendToAccounts(const std::vector<std::string>& accountIds, std::string text);
  // Called after a session signed in and got its hero (the reconnection pushes come from here).
  void OnSignedIn(std::function<void(const std::string& accountId)> handler);
  // Called when an account's live session ends (not when a newer session replaced it).
  void OnSignedOut(std::function<void(const std::string& accountId)> handler);

  // The callbacks to register for the socket path.
  SocketHandler Handler();

  // Sends the account's hero as UPDATE / SUCCESS when the account has a live session.
  void PushHero(std::string_view accountId);
  // Sends UPDATE / UPDATE_DISCONNECTED to every open session; returns how many.
  int RestartNotice();

  // The envelope as the server writes it (nulls left out).
  static std::string Envelope(velmora::Command command, velmora::Code code,
                              const velmora::VelmoraCharacter* character = nullptr);

 private:
  void OnText(SessionId session, const std::string& text);
  void Authenticate(SessionId session, std::string_view token, std::string_view accountId);
  void OnClose(SessionId session);

  SocketHub& hub_;
  const Sessions& sessions_;
  HeroSource hero_;
  std::map<SessionId, std::string> open_;  // every open session -> its account ("" = none yet)
  std::map<std::string, SessionId, std::less<>> live_;  // account -> its one live session
  std::map<velmora::Command, CommandHandler> handlers_;
  std::vector<std::function<void(const std::string&)>> signedIn_;
  std::vector<std::function<void(const std::string&)>> signedOut_;
};

}  // namespace realm::game
