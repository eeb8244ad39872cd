/*
 * Signs in test players by asking for a name instead of contacting a service. Both sign-ins go
 * through Ask, which shows the installed prompt, checks the name and passes on either a valid name
 * or nothing. The result is kept in one shared State, as the player for GameServices and as a
 * token for SocialNetwork, and the query methods read it from there. SetPlayerPrompt has to come
 * first, or a sign-in fails at once.
 */
#include "services/TestPlayers.h"

#include "engine/log/Log.h"

namespace services {
namespace {

struct State {
  PlayerPrompt prompt;
  bool gamesInitialized = false;
  bool requestServerCode = false;
  std::optional<std::string> gamesPlayer;
  bool socialInitialized = false;
  std::optional<std::string> socialToken;
};
State& S() {
  static State s;
  return s;
}

void Ask(const std::string& title, std::function<void(std::optional<std::string>)> answer) {
  if (!S().prompt) {
    engine::log::Warning("No test-player dialog is open; the sign-in was not started.");
    // The callback runs here too, before Ask returns, so the caller is not left waiting.
    return answer(std::nullopt);
  }
  S().prompt(title, [answer = std::move(answer)](std::optional<std::string> name) {
    if (name && !ValidTestPlayerName(*name)) {
      engine::log::Warning(
          "A test player's name is 1 to 32 letters, digits, '_', '-' or '.'; \"{}\" is not.",
          *name);
      // A refused name turns into no name, so the caller sees the same result as when the prompt
      // gave none.
      name.reset();
    }
    answer(std::move(name));
  });
}

}  // namespace

void SetPlayerPrompt(PlayerPrompt prompt) {
  S().prompt = std::move(prompt);
}

bool ValidTestPlayerName(const std::string& name) {
  if (name.empty() || name.size() > 32) return false;
  for (char c : name) {
    // Plain ranges rather than isalnum, so the locale has no say and bytes of accented letters are
    // refused.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

void GameServices::Configure(bool requestServerAuthCode, bool) {
  S().requestServerCode = requestServerAuthCode;
}

void GameServices::Initialize() {
  S().gamesInitialized = true;
}

void GameServices::Activate() {
  S().gamesInitialized = true;
}

bool GameServices::IsAuthenticated() {
  return S().gamesPlayer.has_value();
}

void GameServices::SignOut() {
  S().gamesPlayer.reset();
}

void GameServices::Authenticate(std::function<void(bool)> done) {
  Ask("Game services test player", [done = std::move(done)](std::optional<std::string> name) {
    // Stored even when empty: a failed attempt also signs out the player who was there before.
    S().gamesPlayer = name;
    done(name.has_value());
  });
}

std::string GameServices::GetServerAuthCode() {
  // Needs both a signed-in player and a Configure call that asked for codes; player "ann" then
  // gets "gs:ann".
  if (!S().gamesPlayer || !S().requestServerCode) return "";
  const std::string code = "gs:" + *S().gamesPlayer;
  // Registered before it is handed out, so that the log can mask it from its first use.
  engine::log::RegisterSecret(code);
  return code;
}

bool SocialNetwork::IsInitialized() {
  return S().socialInitialized;
}

void SocialNetwork::Init(std::function<void()> onInitialized) {
  S().socialInitialized = true;
  // The callback may be empty. It runs before Init returns, when IsInitialized is already true.
  if (onInitialized) onInitialized();
}

void SocialNetwork::ActivateApp() {
  engine::log::Info("Social network: app activation reported");
}

bool SocialNetwork::IsLoggedIn() {
  return S().socialToken.has_value();
}

void SocialNetwork::LogInWithReadPermissions(const std::vector<std::string>&,
                                             std::function<void(const SocialLoginResult&)> done) {
  Ask("Social network test player", [done = std::move(done)](std::optional<std::string> name) {
    SocialLoginResult r;
    // Without a name the result keeps its default values, and a token from an earlier login stays
    // in place.
    if (name) {
      r.cancelled = false;
      r.accessToken = "sn:" + *name;
      engine::log::RegisterSecret(r.accessToken);
      S().socialToken = r.accessToken;
    }
    done(r);
  });
}

std::optional<std::string> SocialNetwork::CurrentAccessToken() {
  return S().socialToken;
}

Awaitable<bool> GameServices::Authenticate() {
  // Passing a callback picks the other overload, so this does not call itself.
  return Awaiting<bool>([](auto done) { Authenticate(std::move(done)); });
}

Awaitable<SocialLoginResult> SocialNetwork::LogInWithReadPermissions(
    const std::vector<std::string>& permissions) {
  return Awaiting<SocialLoginResult>(
      [&](auto done) { LogInWithReadPermissions(permissions, std::move(done)); });
}

}  // namespace services
