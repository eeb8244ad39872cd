#include "services/Messaging.h"

#include <vector>

#include "CloudRequest.h"
#include "engine/log/Log.h"
#include "services/CloudAuth.h"

namespace services {
namespace {

struct State {
  std::vector<Messaging::TokenListener> tokenListeners;
  std::vector<Messaging::MessageListener> messageListeners;
  bool registering = false;
  std::string token;
};
State& S() {
  static State s;
  return s;
}

void Register() {
  S().registering = true;
  const auto& user = CloudAuth::CurrentUser();
  const std::string body = user ? detail::JsonObject({{"uid", user->uid}}) : "{}";
  detail::CloudPost("/v1/push/register", body, [](detail::CloudAnswer& a) {
    const std::string token = a.ok ? detail::Text(a.json, "token") : "";
    if (token.empty()) {
      engine::log::Warning("Push registration failed: {}", a.message);
      return;
    }
    engine::log::RegisterSecret(token);
    S().token = token;
    for (const auto& l : S().tokenListeners) l(token);
  });
}

}  // namespace

void Messaging::Subscribe(TokenListener onToken, MessageListener onMessage) {
  if (onToken) {
    S().tokenListeners.push_back(onToken);
    if (!S().token.empty()) onToken(S().token);
  }
  if (onMessage) S().messageListeners.push_back(std::move(onMessage));
  if (!S().registering) Register();
}

void Messaging::Deliver(const PushMessage& message) {
  for (const auto& l : S().messageListeners) l(message);
}

void Messaging::Reset() {
  S() = State{};
}

}  // namespace services
