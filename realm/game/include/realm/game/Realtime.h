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

#include "client/net/Records.h"
#include "realm/server/Router.h"
#include "realm/server/SocketHub.h"

namespace realm::game {

class Sessions;

class Realtime {
 public:
  // The hero of an account as the client holds it, or nothing when the account has none.
  using HeroSource = std::function<std::optional<velmora::VelmoraCharacter>(std::string_view)>;

  Realtime(SocketHub& hub, const Sessions& sessions, HeroSource hero);

  // The callbacks to register for the socket path.
  SocketHandler Handler();

  // Sends the account's hero as UPDATE / SUCCESS when the account has a live session.
  void PushHero(std::string_view accountId);
  // Sends a text to the account's live session; false when it has none.
  bool SendTo(std::string_view accountId, const std::string& text);

  // A subsystem's handler for a command of signed-in sessions (AUTH and PING stay here). The
  // message is the decoded envelope; an envelope that does not decode is dropped with a log line.
  using CommandHandler =
      std::function<void(const std::string& accountId, const velmora::VelmoraMessage& message)>;
  void OnCommand(velmora::Command command, CommandHandler handler);
  // Called after a session signed in and got its hero (the reconnection pushes come from here).
  void OnSignedIn(std::function<void(const std::string& accountId)> handler);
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
  std::map<velmora::Command, CommandHandler> commands_;
  std::vector<std::function<void(const std::string&)>> signedIn_;
};

}  // namespace realm::game
