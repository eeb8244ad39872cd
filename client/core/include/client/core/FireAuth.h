#pragma once
// The sign-in screen and the signed-in player's process-wide values.
//
// FireAuth signs the player in to the cloud service (e-mail and password, the game-services
// account or a social-network account), registers accounts and sends password-reset mails, then
// takes a fresh cloud ID token and exchanges it at the game server for the session token. A
// cloud user remembered from an earlier run is signed in by itself when the screen opens.
// Results of the cloud service continue on the main thread; the exchange is a routine of this
// component, so leaving the screen ends it. Failures show only as the status texts.
#include <optional>
#include <string>

#include "client/state/GameState.h"
#include "engine/core/Component.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "services/CloudAuth.h"
#include "services/Task.h"

namespace velmora {

// The session values VelmoraToken and id are those of state::FireAuth.
class FireAuth : public engine::Component, public state::FireAuth {
 public:
  static constexpr const char* kServerUnreachable =
      "Error: the game server cannot be reached. Try again later.";
  static constexpr const char* kCloudUnreachable =
      "The sign-in service cannot be reached. Check your connection and try again.";

  engine::Ref<engine::ui::InputField> login, password;
  engine::Ref<engine::ui::InputField> loginReg, passwordReg;
  engine::Ref<engine::ui::Text> status, infoReg;
  engine::Ref<engine::GameObject> registrationWindow;
  engine::Ref<engine::ui::Toggle> RememberMe;
  // Copy of Configuration::serverURL taken when the screen opens.
  std::string serverURL;
  std::optional<services::CloudUser> user;

  void sign();
  void createNewUser();
  void resetPassword();
  void gamesAuth();
  void gamesCredentialAuth(const std::string& code);
  void socialAuth(const std::string& accessToken);
  void getToken();
  engine::Routine setTokenOnVelmoraServer(std::string token);
  void SaveToogleState();
  void ExitGame();

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void SetStatus(const std::string& text);
  void SetInfoReg(const std::string& text);
  void RememberCredentials(const std::string& email, const std::string& secret);
  // Logs the sign-in of `result` and goes on to the ID token.
  void SignedIn(const services::CloudUser& result, const char* statusText);

  // The steps that wait for the cloud service; each is a routine of this component, so leaving
  // the screen ends it without running further.
  engine::Routine StartServices();
  // Waits for a sign-in, then shows `statusText` (or `failureText` on failure) where not null.
  engine::Routine SignIn(services::Awaitable<services::Task<services::CloudUser>> signIn,
                         const char* statusText, const char* failureText);
  engine::Routine Register(std::string address, std::string secret);
  engine::Routine ResetPassword(std::string address);
  engine::Routine GamesSignIn();
  engine::Routine TakeToken();

  engine::Coroutine tokenRoutine_;  // the ID token request under way, if any

  // The remember-me state and the form's texts as of the last frame.
  bool remember_ = false;
  std::string rememberedLogin_, rememberedPassword_;
};

}  // namespace velmora
