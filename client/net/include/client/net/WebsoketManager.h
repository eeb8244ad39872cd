#pragma once
// WebsoketManager: the real-time session with the game server, on the network holder object.
//
// It keeps one WebSocket connection: sends AUTH when it opens and a ping every 5 seconds, queues
// every received message and applies one per frame to the global game state (MainController),
// sends at most one queued outgoing text per frame, shows the reconnect window after 15 seconds
// of silence, reconnects silently every 5 seconds after an abnormal close, takes a fresh token
// once when the server refuses the session, and shows the restart notice before quitting when
// the server announces a restart.
//
// Socket events are delivered by the per-frame dispatch in Update, so every handler, both queues
// and the game state are touched on the main thread only. The session token is never logged.
//
// Screens learn of what the messages bring through the typed events of `events`
// (RealtimeEvents.h), scoped to the listening component: chat notices, avatar changes and party
// invitations, and every applied message.
#include <deque>
#include <memory>
#include <string>

#include "client/net/RealtimeEvents.h"
#include "client/state/GameState.h"
#include "engine/core/Component.h"
#include "engine/net/WebSocket.h"
#include "protocol/Records.h"

namespace velmora {

// The statics serverURL (the real-time address, copied from Configuration::serverWS when the
// component is created) and OutgoingMessages (texts whose hand-over to the socket failed, sent
// again one per frame while the socket is open) are those of state::WebsoketManager.
class WebsoketManager : public engine::Component, public state::WebsoketManager {
 public:
  std::unique_ptr<engine::net::WebSocket> websocket;
  std::deque<VelmoraMessage> IncomingMessages;
  float TimeToReconectWindow = 0;
  bool _canCncel = false;
  engine::Coroutine _silentRutine;

  engine::Ref<engine::GameObject> ReconnctWindow;
  engine::Ref<engine::GameObject> PartyWindow;

  RealtimeEvents events;

  // The component on the network holder (tag "ResourceManger"), or else the first one found in
  // the loaded scenes; null when none is open.
  static WebsoketManager* Find();

  // Stamps the message with the account id and session token, writes it (nulls left out,
  // indented) and sends it.
  void SendVelmoraMessage(const VelmoraMessage& message);
  // Hands a text frame to the socket; when that fails, queues it to be sent again. True when
  // handed over.
  bool SendWebSocketMessage(const std::string& text);
  // Finds the running real-time component and sends the message through it; logged and dropped
  // when none is open.
  static void SendHMessage(const VelmoraMessage& message);
  // Starts connecting (after the token exchange). A socket that has already been used is
  // replaced by a new one for the same address.
  void AuthWs();
  // Closes the connection (logout, quitting).
  void CloseSocket();

  // Applies one received message to the game state (a table from command to handler), then
  // publishes it as `events.applied`.
  void RunComand(const VelmoraMessage& message);
  void RunCode(const VelmoraMessage& message);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void NewSocket();
  void AddHeandlers();
  void OnOpen();
  void OnError(const std::string& error);
  void OnClose(int code);
  void OnMessage(const std::string& text);
  void SendPing();

  // The handlers of RunComand's table, one per command.
  void ApplyAuth(const VelmoraMessage& message);
  void ApplyBattle(const VelmoraMessage& message);
  void ApplyUpdate(const VelmoraMessage& message);
  void ApplyPing(const VelmoraMessage& message);
  void ApplyPartyInvite(const VelmoraMessage& message);

  engine::Routine PingTimer();
  engine::Routine CancelConnectionByTime();
  engine::Routine CancelConnection();
  engine::Routine SilentReconect();
  engine::Routine RebootServer();
  // After the server refused the session (close 1008): a fresh ID token and exchange, then a
  // new connection; refused again before a character came, or no fresh token: the sign-in
  // screen with a message. No reconnection loop with a token the server will not take.
  engine::Routine RenewSession();

  bool connectStarted_ = false;  // Connect() was called on the current socket
  engine::Coroutine renewal_;
  // Messages (not AUTH) handed to the socket since the last frame received from the server:
  // a connection that dies silently may have dropped them, so the next open sends them again.
  std::deque<VelmoraMessage> unconfirmed_;
  bool renewed_ = false;  // a fresh token was taken and no character has come since
};

}  // namespace velmora
