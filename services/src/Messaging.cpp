#include "services/Messaging.h"

#include "CloudRequest.h"
#include "engine/log/Log.h"
#include "services/CloudAuth.h"

namespace services {
namespace {

struct State {
  Messaging::TokenListener tokenListener;
  Messaging::MessageListener messageListener;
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
  detail::CloudPost(detail::CloudPath("pushRegister"), body, [](detail::CloudAnswer& a) {
    const std::string token = a.ok ? detail::Text(a.json, "token") : "";
    if (token.empty()) {
      engine::log::Warning("Push registration failed: {}", a.message);
      return;
    }
    engine::log::RegisterSecret(token);
    S().token = token;
    if (S().tokenListener) S().tokenListener(token);
  });
}

}  // namespace

void Messaging::Subscribe(TokenListener onToken, MessageListener onMessage) {
  S().tokenListener = std::move(onToken);
  S().messageListener = std::move(onMessage);
  if (!S().registering) Register();
}

void Messaging::Reset() {
  S() = State{};
}

}  // namespace services
