/*
 * Keeps a real-time session with the game server over a WebSocket and turns its frames into
 * changes of the shared game state. Update drives it: it applies one queued message, retries one
 * queued text, then dispatches the socket, whose callbacks fill the incoming queue or start
 * recovery. Sent messages are remembered until a frame comes in and are repeated after a
 * reconnect. A close that is not normal starts a silent reconnect, or a token renewal if the
 * session was refused. A new socket needs AddHeandlers before Connect.
 */
#include "client/net/WebsoketManager.h"

#include <exception>
#include <map>
#include <utility>

#include "client/net/TokenExchange.h"
#include "client/state/Configuration.h"
#include "client/state/GameState.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/log/CrashLog.h"
#include "engine/log/Log.h"
#include "engine/ui/Text.h"
#include "protocol/Json.h"
#include "services/CloudAuth.h"

namespace velmora {

namespace {

// Time without a decoded frame before the reconnect window is shown. Three ping intervals of 5
// seconds fit into it.
constexpr float kSilenceSeconds = 15;
constexpr float kPingSeconds = 5;
constexpr float kReconnectSeconds = 5;
constexpr float kWindowSeconds = 10;
constexpr float kBackgroundSeconds = 45;
// Has to match the ten seconds promised in kRebootText.
constexpr float kRebootSeconds = 10;
constexpr std::size_t kShortFrame = 100;
// The close code with which the game server refuses a session (its token is not valid any more).
constexpr int kSessionRefused = 1008;
// Messages kept for sending again after a lost connection; the oldest goes first beyond this.
constexpr std::size_t kMaxUnconfirmed = 64;

constexpr const char* kRebootText =
    "<color=#D03A39>Server rebooting in 10 seconds... </color> \n  We try to improve game for you "
    ":)";

std::string CurrentScene() {
  return engine::SceneManager::GetActiveScene().name();
}

// A window reference that resolves to null counts as not shown.
bool Shown(const engine::Ref<engine::GameObject>& window) {
  engine::GameObject* w = window.get();
  return w && w->activeSelf();
}

void SetShown(const engine::Ref<engine::GameObject>& window, bool shown) {
  if (engine::GameObject* w = window.get()) w->SetActive(shown);
}

// Names of the close codes of RFC 6455, as the log and crash reports show them.
std::string CloseCodeName(int code) {
  switch (code) {
    case 1000:
      return "Normal";
    case 1001:
      return "Away";
    case 1002:
      return "ProtocolError";
    case 1003:
      return "UnsupportedData";
    case 1005:
      return "NoStatus";
    case 1006:
      return "Abnormal";
    case 1007:
      return "InvalidData";
    case 1008:
      return "PolicyViolation";
    case 1009:
      return "TooBig";
    case 1010:
      return "MandatoryExtension";
    case 1011:
      return "ServerError";
    case 1015:
      return "TlsHandshakeFailure";
    default:
      return std::to_string(code);
  }
}

// The text with the value of every "token" key replaced, for the log.
std::string WithoutToken(std::string text) {
  constexpr std::string_view key = "\"token\"";
  // The search resumes one character after the start of the key just handled, so each later key is
  // found even if this one had no string value.
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    std::size_t p = at + key.size();
    while (p < text.size() && (text[p] == ' ' || text[p] == ':' || text[p] == '\n' ||
                               text[p] == '\r' || text[p] == '\t'))
      ++p;
    // A value that is not a string, such as null, is left as it stands.
    if (p >= text.size() || text[p] != '"') continue;
    // A backslash skips two characters, so an escaped quote inside the value does not end it.
    std::size_t end = p + 1;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    // Both quotes are replaced along with the value: in {"token":"abc"} p is 9 and end is 13, so
    // five characters become "***" in quotes. The std::min keeps an unterminated value within the
    // text, and the replacement then runs to its last character.
    text.replace(p, std::min(end, text.size() - 1) - p + 1, "\"***\"");
  }
  return engine::log::Redact(text);
}

// The socket goes to the game server and is pinned like its operations. Unpinned, a wss address
// is checked against the system's certificate authorities.
engine::net::WebSocket::Options SocketOptions() {
  engine::net::WebSocket::Options options;
  options.certificateCheck = Configuration::CertificatePinCheck();
  return options;
}

}  // namespace

void WebsoketManager::Reflect(engine::TypeBuilder& t) {
  t.Field("ReconnctWindow", &WebsoketManager::ReconnctWindow)
      .Field("PartyWindow", &WebsoketManager::PartyWindow);
  t.Method("SendVelmoraMessage", &WebsoketManager::SendVelmoraMessage)
      .Method("AuthWs", &WebsoketManager::AuthWs)
      .Method("CloseSocket", &WebsoketManager::CloseSocket);
}

// Looks by tag first and falls back to a search by type. The result can be null, which
// SendHMessage checks.
WebsoketManager* WebsoketManager::Find() {
  if (auto* holder = engine::GameObject::FindWithTag("ResourceManger"))
    if (auto* ws = holder->GetComponent<WebsoketManager>()) return ws;
  return engine::GameObject::FindObjectOfType<WebsoketManager>(true);
}

// The socket has to exist before Start, because AddHeandlers dereferences it. The address is
// copied once, and later sockets reuse that copy.
void WebsoketManager::Awake() {
  engine::Object::DontDestroyOnLoad(gameObject());
  serverURL = Configuration::serverWS;
  NewSocket();
}

// Nothing connects here: that is left to AuthWs, and the ping loop skips its turns until the
// socket is open.
void WebsoketManager::Start() {
  AddHeandlers();
  StartCoroutine(PingTimer());
}

// Assigning the pointer destroys the previous socket together with its handlers, so callers that
// replace a socket must call AddHeandlers again.
void WebsoketManager::NewSocket() {
  websocket = std::make_unique<engine::net::WebSocket>(serverURL, SocketOptions());
  connectStarted_ = false;
}

void WebsoketManager::AddHeandlers() {
  state::LoadingScript::loadingList["Connection"] = true;
  engine::net::WebSocket& ws = *websocket;
  // The socket belongs to this component and calls back only from its Dispatch in Update.
  ws.OnOpen = [this] {
    OnOpen();
  };
  ws.OnError = [this](const std::string& error) {
    OnError(error);
  };
  ws.OnClose = [this](int code) {
    OnClose(code);
  };
  ws.OnMessage = [this](const std::string& text) {
    OnMessage(text);
  };
}

// May be called repeatedly. The first call connects the socket made in Awake, a call while that
// one is open or connecting does nothing, and a call after it closed builds a new socket with
// handlers first.
void WebsoketManager::AuthWs() {
  if (connectStarted_) {
    const auto state = websocket->GetState();
    if (state == engine::net::WebSocket::State::Open ||
        state == engine::net::WebSocket::State::Connecting)
      return;
    NewSocket();
    AddHeandlers();
  }
  // Set after NewSocket, which clears it.
  connectStarted_ = true;
  websocket->Connect();
}

void WebsoketManager::CloseSocket() {
  if (websocket) websocket->Close();
}

// AUTH is the first message this handler sends, ahead of the repeated ones.
void WebsoketManager::OnOpen() {
  engine::log::Info("Connection open!");
  VelmoraMessage auth;
  auth.command = Command::AUTH;
  auth.code = Code::SUCCESS;
  auth.token = state::FireAuth::VelmoraToken;
  engine::log::Info("{}", EnumName(auth.command));
  SendVelmoraMessage(auth);
  // What was handed to the connection that died after the last frame it brought may never have
  // arrived: sent again behind the new AUTH (the server takes a repeated registration as one).
  if (unconfirmed_.empty()) return;
  // The list is swapped out before the loop because SendVelmoraMessage appends to unconfirmed_;
  // looping over the member itself would change it during the iteration.
  std::deque<VelmoraMessage> again;
  again.swap(unconfirmed_);
  engine::log::Info("Sending again {} message(s) the lost connection may have dropped",
                    again.size());
  for (const VelmoraMessage& message : again) SendVelmoraMessage(message);
}

void WebsoketManager::OnError(const std::string& error) {
  engine::log::Error("Error! {}", error);
  engine::CrashLog::RecordException("Error! on ws: " + error);
  engine::CrashLog::Log(error);
}

// Sorts closes three ways: a normal one ends here, code 1008 leads to RenewSession, and other
// codes lead to SilentReconect.
void WebsoketManager::OnClose(int code) {
  engine::log::Info("Connection closed! ");
  if (code == engine::net::WebSocket::kNormalClosure) return;
  const std::string name = CloseCodeName(code);
  engine::log::Error("Connection closed! {}", name);
  engine::CrashLog::RecordException("Connection closed! Status:" + name);
  if (code == kSessionRefused) {
    // Reconnecting with the same token would be refused for ever: a fresh token first.
    if (!_silentRutine.isDone()) StopCoroutine(_silentRutine);
    _silentRutine = {};
    if (renewal_.isDone()) renewal_ = StartCoroutine(RenewSession());
    return;
  }
  // Only one recovery runs at a time. A close during a silent reconnect is left to that routine,
  // which checks the socket state itself after its wait.
  if (_silentRutine.isDone() && renewal_.isDone()) _silentRutine = StartCoroutine(SilentReconect());
}

// Allows one renewal until ApplyAuth receives a character and clears renewed_. A first refusal
// fetches a new token and connects again; a second refusal before a character has come ends the
// session.
engine::Routine WebsoketManager::RenewSession() {
  if (renewed_) {
    engine::log::Error(
        "The game server refused the session again, with a fresh token; back to the sign-in "
        "screen.");
    state::FireAuth::EndSession(state::FireAuth::kSessionRefused);
    co_return;
  }
  renewed_ = true;
  engine::log::Info("The game server refused the session; exchanging a fresh ID token once.");
  // Shared between the callback and this coroutine, so the callback can still write to it if the
  // coroutine has been stopped. It stays empty until the task has reported.
  auto idToken = std::make_shared<std::optional<services::Task<std::string>>>();
  services::CloudAuth::GetIdToken(
      true, [idToken](const services::Task<std::string>& task) { *idToken = task; });
  while (!idToken->has_value()) co_await engine::NextFrame{};
  if (!(*idToken)->IsCompleted()) {
    engine::log::Error(
        "No fresh ID token for the refused session ({}); back to the sign-in screen.",
        (*idToken)->error);
    state::FireAuth::EndSession(state::FireAuth::kSessionRefused);
    co_return;
  }
  auto exchange = std::make_shared<TokenExchange>();
  // Made before the wait: no temporaries inside the co_await expression.
  engine::Routine exchanging = ExchangeToken(Configuration::serverURL, (*idToken)->result,
                                             Configuration::CertificatePinCheck(), exchange);
  co_await std::move(exchanging);
  if (exchange->outcome != TokenExchange::Outcome::Success) {
    engine::log::Error("The refused session could not be renewed; back to the sign-in screen.");
    state::FireAuth::EndSession(state::FireAuth::kSessionRefused);
    co_return;
  }
  // Must be stored before AuthWs, because the AUTH message sent on opening is stamped with this
  // shared token.
  state::FireAuth::VelmoraToken = exchange->token;
  engine::log::Info("Session renewed; connecting the real-time session again");
  AuthWs();
}

// Runs inside Dispatch and only queues the message; Update applies it in a later frame. A frame
// that cannot be decoded is dropped without resetting the silence timer or clearing unconfirmed_.
void WebsoketManager::OnMessage(const std::string& text) {
  const std::string shown = WithoutToken(text);
  engine::log::Info("{}", shown);
  try {
    Ptr<VelmoraMessage> message = Decode<VelmoraMessage>(text);
    // Thrown inside the try, so an empty result takes the same path as a decoding error.
    if (!message) throw DecodeError("the frame holds no message");
    SetShown(ReconnctWindow, false);
    _canCncel = false;
    TimeToReconectWindow = 0;
    unconfirmed_.clear();  // the connection was alive after everything handed to it
    // A PING has done its work as a sign of life by this point and is not queued.
    if (message->command != Command::PING) IncomingMessages.push_back(std::move(*message));
  } catch (const std::exception& e) {
    engine::log::Error("A real-time frame is not a message and was dropped: {}", e.what());
    engine::CrashLog::RecordException(e);
  }
  if (text.size() < kShortFrame) engine::log::Info("{}", shown);
}

// Callers need not fill in the id or token: a copy is stamped with the current session values. The
// unstamped original is what unconfirmed_ keeps, so a message repeated after a renewal goes out
// with the new token.
void WebsoketManager::SendVelmoraMessage(const VelmoraMessage& message) {
  VelmoraMessage stamped = message;
  stamped.id = state::FireAuth::id;
  stamped.token = state::FireAuth::VelmoraToken;
  if (stamped.token) engine::log::RegisterSecret(*stamped.token);
  const bool handed =
      SendWebSocketMessage(EncodeAs(stamped, {.ignoreNulls = true, .indent = true}));
  // A text not handed over waits in OutgoingMessages; AUTH: every open sends its own.
  if (!handed || message.command == Command::AUTH) return;
  // With 64 messages held, the 65th pushes out the oldest.
  if (unconfirmed_.size() == kMaxUnconfirmed) unconfirmed_.pop_front();
  unconfirmed_.push_back(message);
}

// False means that the text now waits in OutgoingMessages, so callers must not queue it
// themselves.
bool WebsoketManager::SendWebSocketMessage(const std::string& text) {
  if (websocket && websocket->SendText(text)) return true;
  OutgoingMessages.push_back(text);
  engine::CrashLog::RecordException(
      "A real-time message could not be handed to the socket; it is queued to be sent again.");
  return false;
}

void WebsoketManager::SendHMessage(const VelmoraMessage& message) {
  WebsoketManager* ws = Find();
  if (!ws) {
    engine::log::Error(
        "No network holder (tag ResourceManger) is open; the {} message was not sent.",
        EnumName(message.command));
    return;
  }
  ws->SendVelmoraMessage(message);
}

// Goes straight to the socket, without the session stamp, the outgoing queue or the unconfirmed
// list, so a lost ping is not repeated.
void WebsoketManager::SendPing() {
  if (!websocket || websocket->GetState() != engine::net::WebSocket::State::Open) return;
  VelmoraMessage ping;
  ping.command = Command::PING;
  ping.code = Code::SUCCESS;
  websocket->SendText(EncodeAs(ping, {.ignoreNulls = false, .indent = false}));
}

engine::Routine WebsoketManager::PingTimer() {
  for (;;) {
    SendPing();
    co_await engine::WaitForSeconds{kPingSeconds};
  }
}

// With steady silence outside the "Auth" scene the window appears after about 15 seconds,
// CancelConnectionByTime hides it at about 25, and it appears again at about 30.
void WebsoketManager::Update() {
  TimeToReconectWindow += engine::Time::deltaTime();
  if (TimeToReconectWindow > kSilenceSeconds && CurrentScene() != "Auth") {
    TimeToReconectWindow = 0;
    // Tested before the window is shown, so a window that is already open does not start a second
    // timer.
    if (!Shown(ReconnctWindow)) StartCoroutine(CancelConnectionByTime());
    SetShown(ReconnctWindow, true);
  }
  // One message is applied per frame, so three queued ones take three frames. It leaves the queue
  // before it runs, so a message whose handler throws is not tried again.
  if (!IncomingMessages.empty()) {
    VelmoraMessage message = std::move(IncomingMessages.front());
    IncomingMessages.pop_front();
    RunComand(message);
  }
  if (!OutgoingMessages.empty() && websocket &&
      websocket->GetState() == engine::net::WebSocket::State::Open) {
    std::string text = std::move(OutgoingMessages.front());
    OutgoingMessages.pop_front();
    SendWebSocketMessage(text);
  }
  // May replace or destroy the socket from inside a handler; nothing below uses it.
  if (websocket) websocket->Dispatch();
}

// Looks up the handler for the command and runs it. Handlers may throw: the error is logged here
// and the frame loop goes on.
void WebsoketManager::RunComand(const VelmoraMessage& message) {
  using Apply = void (WebsoketManager::*)(const VelmoraMessage&);
  static const std::map<Command, Apply> table = {
      {Command::AUTH, &WebsoketManager::ApplyAuth},
      {Command::BATTLE, &WebsoketManager::ApplyBattle},
      {Command::UPDATE, &WebsoketManager::ApplyUpdate},
      {Command::PING, &WebsoketManager::ApplyPing},
      {Command::PARTY_INVITE, &WebsoketManager::ApplyPartyInvite},
  };
  try {
    const auto it = table.find(message.command);
    if (it == table.end()) {
      engine::log::Error("Uncnown command: {}", EnumName(message.command));
      return;
    }
    (this->*(it->second))(message);
    // Reached only when the handler returned normally, so listeners are not told of a message that
    // failed or had an unknown command.
    events.applied.Emit(message);
  } catch (const std::exception& e) {
    engine::log::Error("The real-time message {}/{} could not be applied: {}",
                       EnumName(message.command), EnumName(message.code), e.what());
    engine::CrashLog::RecordException(e);
  }
}

void WebsoketManager::ApplyAuth(const VelmoraMessage& message) {
  // A refusal is followed by the refusing close; it does not take the held hero away.
  if (!message.character && message.code != Code::SUCCESS) {
    engine::log::Error("The game server refused the session ({}).", EnumName(message.code));
    return;
  }
  // A SUCCESS without a character sets the held one to null.
  state::MainController::character = message.character;
  // The loading list's step for the character is done once it has come.
  if (message.character) {
    state::LoadingScript::loadingList["GetCharacter"] = true;
    renewed_ = false;  // the session stands; a later refusal may renew it again
  }
}

// A code other than SUCCESS drops the held battle, except in the "Battle" scene, where it stays.
// With a battle held, both focuses are cleared and a battle in the message replaces it, finished
// or not. With none held, only an unfinished battle is taken up.
void WebsoketManager::ApplyBattle(const VelmoraMessage& message) {
  auto& battle = state::MainController::battle;
  if (message.code != Code::SUCCESS) {
    engine::log::Info("{}", WithoutToken(EncodeAs(message)));
    if (CurrentScene() != "Battle") battle = nullptr;
  } else if (battle) {
    battle->firstTeamfocus.reset();
    battle->secondTeamfocus.reset();
    if (message.battle) battle = message.battle;
  } else if (message.battle && !message.battle->isFinished) {
    battle = message.battle;
  }
}

// Here a code other than SUCCESS is not simply an error: it selects the kind of update, which
// RunCode carries out.
void WebsoketManager::ApplyUpdate(const VelmoraMessage& message) {
  if (message.code != Code::SUCCESS) {
    RunCode(message);
  } else if (message.character) {
    state::MainController::character = message.character;
  }
}

// Does nothing, but its table entry keeps a PING that reaches RunComand from being logged as
// unknown.
void WebsoketManager::ApplyPing(const VelmoraMessage&) {}

// A deleted invite closes the window and clears the held party. Otherwise the window is shown
// before the event is emitted.
void WebsoketManager::ApplyPartyInvite(const VelmoraMessage& message) {
  if (!message.invite) return;
  if (message.invite->deleted) {
    SetShown(PartyWindow, false);
    state::MainController::Party = nullptr;
  } else {
    SetShown(PartyWindow, true);
    events.partyInvite.Emit(message.invite);
  }
}

void WebsoketManager::RunCode(const VelmoraMessage& message) {
  switch (message.code) {
    case Code::CHAT_MSG:
      events.chatMessage.Emit(message.chatMessage);
      break;
    case Code::UPDATE_AVATAR:
      engine::log::Info("SUCCESS SET_AVATAR");
      // Both throws end in RunComand's catch, so the held character stays unchanged and
      // events.applied is not emitted.
      if (!state::MainController::character) throw std::runtime_error("no character is held yet");
      if (!message.character) throw std::runtime_error("the message carries no character");
      // Copies just the avatar, leaving the other fields of the held character as they were.
      state::MainController::character->avatarId = message.character->avatarId;
      events.avatarChanged.Emit();
      break;
    case Code::UPDATE_STATS:
      engine::log::Info("SUCCESS UPDATE_STATS");
      // A message without a character would leave every screen without one.
      if (message.character) state::MainController::character = message.character;
      break;
    case Code::UPDATE_DISCONNECTED:
      engine::log::Error("SERVER SEND DISCONNECTED");
      // The message leads to the application quitting after the notice has been up for
      // kRebootSeconds.
      StartCoroutine(RebootServer());
      break;
    case Code::PARTY_UPDATE:
      if (message.party) {
        engine::log::Info("{}", EncodeAs(*message.party));
        state::MainController::Party = message.party;
      }
      break;
    default:
      engine::log::Error("Uncnown command: {}", EnumName(message.command));
  }
}

// Hides the window after ten seconds in either case, but aborts the connection only if _canCncel
// is set at that moment.
engine::Routine WebsoketManager::CancelConnectionByTime() {
  co_await engine::WaitForSeconds{kWindowSeconds};
  SetShown(ReconnctWindow, false);
  if (_canCncel) {
    engine::CrashLog::RecordException("Reconncet by time 2");
    if (websocket) websocket->Abort();
  }
}

// The flag is read after the wait. If focus is lost at 0 seconds and returns at 20, the flag is
// false at 45 and the connection stays, unless something has set it again.
engine::Routine WebsoketManager::CancelConnection() {
  co_await engine::WaitForSeconds{kBackgroundSeconds};
  if (_canCncel) {
    engine::CrashLog::RecordException("Reconncet by time 1");
    if (websocket) websocket->Abort();
  }
}

void WebsoketManager::OnApplicationFocus(bool hasFocus) {
  if (hasFocus) {
    _canCncel = false;
    return;
  }
  _canCncel = true;
  StartCoroutine(CancelConnection());
}

// Acts on resuming, not on pausing. A decoded frame or regained focus clears the flag, so a
// connection that proves alive is not aborted when the 45 seconds end.
void WebsoketManager::OnApplicationPause(bool paused) {
  if (paused) return;
  _canCncel = true;
  StartCoroutine(CancelConnection());
}

void WebsoketManager::OnApplicationQuit() {
  CloseSocket();
}

// One attempt: a new socket is connected and its state judged about five seconds later. A closing
// or closed socket starts the next attempt.
engine::Routine WebsoketManager::SilentReconect() {
  engine::log::Info("Silent reconnection started...");
  NewSocket();
  AddHeandlers();
  // Marks the attempt for AuthWs, which then leaves this socket alone while it is connecting or
  // open.
  connectStarted_ = true;
  websocket->Connect();
  co_await engine::NextFrame{};
  co_await engine::WaitForSeconds{kReconnectSeconds};
  // Read through the member after the wait, since the socket may have been replaced meanwhile.
  const auto state = websocket->GetState();
  const std::string name = engine::net::ToString(state);
  engine::log::Info("Silent reconnection finished: {}", name);
  engine::CrashLog::SetCustomKey("Silent reconnection", name);
  if (TimeToReconectWindow > kSilenceSeconds) {
    engine::SceneManager::LoadScene("Auth");
  } else if (state == engine::net::WebSocket::State::Closing ||
             state == engine::net::WebSocket::State::Closed) {
    // Storing the new handle lets OnClose see that a reconnect is still running, and stop it if
    // the session is refused.
    _silentRutine = StartCoroutine(SilentReconect());
  } else {
    // An empty handle lets the next abnormal close start a reconnect again.
    _silentRutine = {};
  }
}

// Reuses the reconnect window for the notice. If the window or its text is absent, the notice is
// skipped, but the application still quits after the wait.
engine::Routine WebsoketManager::RebootServer() {
  SetShown(ReconnctWindow, true);
  if (engine::GameObject* window = ReconnctWindow.get())
    if (auto* text = window->GetComponentInChildren<engine::ui::Text>(true))
      text->text = kRebootText;
  co_await engine::WaitForSeconds{kRebootSeconds};
  engine::Application::Quit();
}

}  // namespace velmora
