#pragma once
// The exchange of a cloud ID token for the game server's session token: GET serverURL +
// "/Authorization/fbverification?token=..&language=..", with the given certificate check,
// answered with an AuthorizationMSG. Used by the sign-in screen and by the real-time session
// when the server refuses a session and a fresh token is needed. The logged address leaves the
// token out. Main thread only; the routine ends with the component that runs it.
#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "engine/net/CertificateCheck.h"

namespace velmora {

struct TokenExchange {
  enum class Outcome {
    Pending,
    Success,     // `token` holds the session token
    Refused,     // an AuthorizationMSG whose status is not SUCCESS
    Unreadable,  // an answer that is not an AuthorizationMSG
    Failed,      // no answer (`unreachable`) or an HTTP error status; `error` says which
  };
  Outcome outcome = Outcome::Pending;
  bool unreachable = false;
  std::string error;
  std::string token;
};

// Fills `result` once the answer is in. Without the game's services running it fails at once.
engine::Routine ExchangeToken(std::string serverURL, std::string idToken,
                              engine::net::CertificateCheck check,
                              std::shared_ptr<TokenExchange> result);

}  // namespace velmora
