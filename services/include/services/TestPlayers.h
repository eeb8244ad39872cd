#pragma once
// The phone's game-services sign-in and the social-network login, played by the cloud
// emulator's test providers: each asks for a test player's name through the prompt the client
// shows (a small dialog) and turns it into the provider's credential — the server code
// "gs:NAME" or the access token "sn:NAME". Codes and tokens are registered with the log's
// redaction filter. Continuations run on the main thread. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/Task.h"

namespace services {

// Asks the player for a test player's name; answers nothing when the player cancels. Set by the
// client while its dialog exists.
using PlayerPrompt = std::function<void(const std::string& title,
                                        std::function<void(std::optional<std::string>)> answer)>;
void SetPlayerPrompt(PlayerPrompt prompt);

// A test player's name: 1 to 32 of A-Z a-z 0-9 _ - .
bool ValidTestPlayerName(const std::string& name);

class GameServices {
 public:
  // Requesting a server code (without forcing a refresh) is the only configuration.
  static void Configure(bool requestServerAuthCode, bool forceRefresh);
  static void Initialize();
  static void Activate();
  static bool IsAuthenticated();
  static void SignOut();
  // Asks for the local player; false when the player cancels or gives an invalid name.
  static void Authenticate(std::function<void(bool success)> done);
  // The signed-in player's one-time server code; "" when none.
  static std::string GetServerAuthCode();
  // Authenticate, awaitable from a routine (Task.h).
  static Awaitable<bool> Authenticate();
};

struct SocialLoginResult {
  bool cancelled = true;
  std::string error;
  std::string accessToken;
};

class SocialNetwork {
 public:
  static bool IsInitialized();
  static void Init(std::function<void()> onInitialized);
  static void ActivateApp();
  static bool IsLoggedIn();
  static void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                       std::function<void(const SocialLoginResult&)> done);
  static std::optional<std::string> CurrentAccessToken();
  // LogInWithReadPermissions, awaitable from a routine (Task.h).
  static Awaitable<SocialLoginResult> LogInWithReadPermissions(
      const std::vector<std::string>& permissions);
};

}  // namespace services
