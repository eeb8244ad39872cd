/*
 * Trades an ID token for the game server's own session token with one GET request. The coroutine
 * reports through the TokenExchange object it shares with its caller, which reads the outcome
 * after awaiting it; the token is filled in only on success. Both tokens are registered with the
 * log as secrets.
 */
#include "client/net/TokenExchange.h"

#include <chrono>

#include "client/net/Json.h"
#include "engine/log/Log.h"
#include "engine/net/HttpOperation.h"
#include "engine/net/Query.h"
#include "services/ServiceHost.h"
#include "services/SystemLanguage.h"

namespace velmora {

engine::Routine ExchangeToken(std::string serverURL, std::string idToken,
                              engine::net::CertificateCheck check,
                              std::shared_ptr<TokenExchange> result) {
  engine::log::RegisterSecret(idToken);
  services::ServiceHost* host = services::ServiceHost::Current();
  if (host == nullptr) {
    result->outcome = TokenExchange::Outcome::Failed;
    result->error = "the game's services are not running";
    co_return;
  }
  const std::string language = services::SystemLanguageName();
  engine::net::HttpRequest request;
  request.url = serverURL +
                "/Authorization/fbverification?token=" + engine::net::PercentEncode(idToken) +
                "&language=" + engine::net::PercentEncode(language);
  request.timeout = std::chrono::seconds(30);
  request.certificateCheck = std::move(check);
  // The logged address is written out separately, without the token parameter.
  engine::log::Info("GET {}/Authorization/fbverification?language={}", serverURL, language);
  auto exchange = host->http().Start(std::move(request));
  co_await exchange;

  const engine::net::HttpResponse& answer = exchange->response();
  if (!answer.Ok()) {
    result->outcome = TokenExchange::Outcome::Failed;
    // Tells a server that was not reached from one that answered with an error. A status 500 with
    // no error text gives "status 500" and leaves unreachable false.
    result->unreachable = answer.result == engine::net::HttpResponse::Result::NetworkError;
    result->error = answer.error.empty() ? "status " + std::to_string(answer.status) : answer.error;
    engine::log::Error("The token exchange failed: {}", result->error);
    co_return;
  }
  Ptr<AuthorizationMSG> message;
  try {
    message = DecodeAuthorization(answer.body);
  } catch (const DecodeError& e) {
    engine::log::Error("The token exchange's answer cannot be read: {}", e.what());
    result->outcome = TokenExchange::Outcome::Unreadable;
    co_return;
  }
  // An answer that decodes but holds no message, another status or no token text counts as
  // Refused; Unreadable is kept for answers that fail to decode.
  if (!message || message->status != Code::SUCCESS || !message->message) {
    result->outcome = TokenExchange::Outcome::Refused;
    co_return;
  }
  engine::log::RegisterSecret(*message->message);
  result->token = *message->message;
  result->outcome = TokenExchange::Outcome::Success;
}

}  // namespace velmora
