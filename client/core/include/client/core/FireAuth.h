#pragma once
// The signed-in player's process-wide values: the game server's session token and the account id.
// The sign-in screen sets them; every server operation and real-time message carries them.

#include <optional>
#include <string>

namespace velmora {

class FireAuth {
 public:
  // The session token from the token exchange; none until it succeeds and again after logout.
  static std::optional<std::string> VelmoraToken;
  // The cloud user id of the signed-in player (the account id).
  static std::optional<std::string> id;
};

}  // namespace velmora
