/*
 * Receives push messages over a WebSocket and hands them to the listener given to Subscribe. The
 * first Subscribe registers with the cloud; the token from the answer goes to the token listener
 * and is then used to open the channel. Pump must be called regularly, as it dispatches the
 * channel's events and reopens a dropped channel once its wait is over. The handlers work on one
 * shared state, which Reset empties.
 */
#include "services/Messaging.h"

#include <memory>

#include "CloudRequest.h"
#include "engine/log/Log.h"
#include "engine/net/WebSocket.h"
#include "protocol/JsonReader.h"
#include "services/CloudAuth.h"
#include "services/DeviceClock.h"

namespace services {
namespace {

// A dropped push channel is opened again after this many seconds.
constexpr std::int64_t kReconnectSeconds = 5;

struct State {
  Messaging::TokenListener tokenListener;
  Messaging::MessageListener messageListener;
  bool registering = false;
  std::string token;
  std::unique_ptr<engine::net::WebSocket> channel;
  std::int64_t lastId = 0;        // the newest message handed to the listener
  std::int64_t reconnectAt = -1;  // device time of the next try; -1: none planned
};
State& S() {
  static State s;
  return s;
}

// ws:// or wss:// of the cloud address.
std::string ChannelUrl() {
  std::string base = detail::CloudBase();
  const std::string path = detail::CloudPath("pushSocket");
  if (base.starts_with("https://")) return "wss://" + base.substr(8) + path;
  if (base.starts_with("http://")) return "ws://" + base.substr(7) + path;
  return "";
}

void Deliver(const std::string& text) {
  rapidjson::Document doc;
  std::string why;
  if (!velmora::ReadJson(text, doc, why) || !doc.IsObject()) {
    engine::log::Warning("A push message that is not a JSON object was dropped ({})",
                         why.empty() ? "not an object" : why);
    return;
  }
  const auto id = doc.FindMember("id");
  if (id == doc.MemberEnd() || !id->value.IsInt64()) {
    engine::log::Warning("A push message without a number was dropped");
    return;
  }
  if (id->value.GetInt64() <= S().lastId) return;  // delivered already, before a reconnection
  // Raised before the listener runs, and sent as "after" on the next connection. With 7 here, a
  // message numbered 7 or lower is dropped and 8 is delivered.
  S().lastId = id->value.GetInt64();
  PushMessage message{detail::Text(doc, "from"), detail::Text(doc, "data")};
  if (S().messageListener) S().messageListener(message);
}

void OpenChannel() {
  S().reconnectAt = -1;
  const std::string url = ChannelUrl();
  if (url.empty() || S().token.empty()) return;
  S().channel = std::make_unique<engine::net::WebSocket>(url);
  engine::net::WebSocket& channel = *S().channel;
  // The handlers are set before Connect, so that no event can arrive without one.
  channel.OnOpen = [] {
    if (!S().channel) return;
    // The token names this device; it travels in the frame, never in the address.
    S().channel->SendText("{\"token\":\"" + S().token +
                          "\",\"after\":" + std::to_string(S().lastId) + "}");
  };
  channel.OnMessage = [](const std::string& text) {
    Deliver(text);
  };
  channel.OnError = [](const std::string& error) {
    engine::log::Warning("Push channel: {}", error);
  };
  channel.OnClose = [](int code) {
    engine::log::Info("Push channel closed ({}); opening it again in {} s", code,
                      kReconnectSeconds);
    // Only the time is planned here: opening at once would replace, and so destroy, the channel
    // whose handler is running. Closed at 100, it is opened again by the first Pump at 105 or
    // later.
    S().reconnectAt = DeviceClock::Now() + kReconnectSeconds;
  };
  channel.Connect();
}

void Register() {
  S().registering = true;
  const auto& user = CloudAuth::CurrentUser();
  // With no user signed in, the registration still goes out, with an empty object and no uid.
  const std::string body = user ? detail::JsonObject({{"uid", user->uid}}) : "{}";
  detail::CloudPost(detail::CloudPath("pushRegister"), body, [](detail::CloudAnswer& a) {
    const std::string token = a.ok ? detail::Text(a.json, "token") : "";
    if (token.empty()) {
      engine::log::Warning("Push registration failed: {}", a.message);
      return;
    }
    engine::log::RegisterSecret(token);
    S().token = token;
    if (S().tokenListener) S().tokenListener(token);
    OpenChannel();
  });
}

}  // namespace

void Messaging::Subscribe(TokenListener onToken, MessageListener onMessage) {
  S().tokenListener = std::move(onToken);
  S().messageListener = std::move(onMessage);
  // A later Subscribe swaps the listeners but keeps the registration and the channel.
  if (!S().registering) Register();
}

void Messaging::Pump() {
  if (S().reconnectAt >= 0 && DeviceClock::Now() >= S().reconnectAt) {
    S().channel.reset();
    OpenChannel();
  }
  // Dispatch may run a handler that replaces the channel; it is kept alive for the call.
  if (S().channel) {
    engine::net::WebSocket& channel = *S().channel;
    channel.Dispatch();
  }
}

void Messaging::Reset() {
  // The last id goes back to 0 as well, so message numbers seen before are accepted again.
  S() = State{};
}

}  // namespace services
