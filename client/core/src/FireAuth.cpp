/*
 * Runs the sign-in screen: the player signs in to the cloud service by e-mail, game services or a
 * social token, and the cloud's ID token is then exchanged for a session token at the game server.
 * The sign-in ways meet in SignIn and SignedIn, which lead to getToken, TakeToken and
 * setTokenOnVelmoraServer; the last one opens the socket and loads the next scene. The waits are
 * coroutines started on this component. signInByItself and notice carry the result of a failed
 * exchange over to the next sign-in screen.
 */
#include "client/core/FireAuth.h"

#include <algorithm>
#include <cctype>

#include "client/core/CloudMessaging.h"
#include "client/core/Configuration.h"
#include "client/core/MainController.h"
#include "client/core/RemoteConfig.h"
#include "client/core/VelmoraCertificate.h"
#include "client/net/TokenExchange.h"
#include "client/net/WebsoketManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/log/CrashLog.h"
#include "engine/log/Log.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/PlayerPrefs.h"
#include "services/TestPlayers.h"

namespace velmora {

namespace {

// A reference that yields no field reads as empty text, so callers need no null check of their
// own.
std::string Text(const engine::Ref<engine::ui::InputField>& field) {
  const auto* f = field.get();
  return f ? f->text : "";
}

std::string Lower(std::string s) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF, and a plain char can be negative for non-ASCII bytes.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The remembered password lives only in the protected store; an older plain "pass" preference
// is moved there once.
void MovePlainPassword() {
  if (!engine::PlayerPrefs::HasKey("pass")) return;
  const std::string plain = engine::PlayerPrefs::GetString("pass");
  engine::log::RegisterSecret(plain);
  // The store is written before the preference is deleted, so a stop between the two steps leaves
  // the preference in place and the next start repeats the move. An empty password is not stored,
  // only its preference goes.
  if (!plain.empty()) engine::CredentialStore::Set("pass", plain);
  engine::PlayerPrefs::DeleteKey("pass");
  engine::log::Info("The remembered password was moved to the protected credential store.");
}

}  // namespace

// Fills the form first and starts the services last. Update saves whatever the fields hold while
// the toggle is on, so the remembered values have to be back in them before it runs.
void FireAuth::Start() {
  serverURL = Configuration::serverURL;
  MovePlainPassword();
  if (engine::PlayerPrefs::HasKey("RememberMe")) {
    // SaveToogleState writes "True" or "False", and lowering the case accepts "true" and "false"
    // as well. Other text leaves the toggle as the scene set it.
    const std::string stored = Lower(engine::PlayerPrefs::GetString("RememberMe"));
    if (auto* toggle = RememberMe.get(); toggle && (stored == "true" || stored == "false"))
      toggle->SetIsOnWithoutNotify(stored == "true");
  }
  if (const auto* toggle = RememberMe.get()) remember_ = toggle->isOn;
  // The e-mail decides: without one, the stored password is not looked up and the fields stay as
  // they are.
  if (const std::string email = engine::PlayerPrefs::GetString("email"); !email.empty()) {
    rememberedLogin_ = email;
    rememberedPassword_ = engine::CredentialStore::Get("pass").value_or("");
    if (auto* f = login.get()) f->SetText(rememberedLogin_);
    if (auto* f = password.get()) f->SetText(rememberedPassword_);
  }
  // What ended the last session (a failure, a refusal) is told on the screen the player sees.
  if (!notice.empty()) {
    // Cleared once shown, so the same message does not come back on a later opening of the screen.
    SetStatus(notice);
    notice.clear();
  }
  if (services::GameServices::IsAuthenticated()) services::GameServices::SignOut();
  services::GameServices::Configure(true, false);
  services::GameServices::Initialize();

  StartCoroutine(StartServices());
}

// Messaging and remote configuration start only when the dependency check reports Available; with
// another result the routine ends early. The form's own sign-in methods do not consult this
// result.
engine::Routine FireAuth::StartServices() {
  auto dependencies = services::CloudAuth::CheckDependencies();
  co_await dependencies;
  if (dependencies->result != services::DependencyStatus::Available) {
    engine::log::Error("Could not resolve all cloud dependencies: {}",
                       services::DependencyStatusName(dependencies->result));
    co_return;
  }
  CloudMessaging::Init();
  RemoteConfig::InitializeRemoteConfig();
  if (!services::CloudAuth::CurrentUser()) co_return;
  // A cloud user who is still signed in goes on without touching the form. logout and a failed
  // exchange clear the flag; without it, the reload after a failure would start the same exchange
  // again, over and over.
  if (signInByItself) {
    getToken();
  } else {
    engine::log::Info(
        "Not signing in by itself after a failure or a sign-out; waiting for the player.");
  }
}

void FireAuth::Update() {
  // Kept every frame: when the screen closes, its fields may already be gone.
  const auto* toggle = RememberMe.get();
  // A missing toggle counts as off, and OnDestroy then clears the remembered values.
  remember_ = toggle != nullptr && toggle->isOn;
  if (remember_) RememberCredentials(Text(login), Text(password));
}

// Works from the copies that Update and Start left in the members, not from the fields. With the
// toggle off, the stored e-mail and password are both emptied, so the next Start has nothing to
// fill in.
void FireAuth::OnDestroy() {
  if (remember_) {
    // The password as the screen closes is final.
    engine::log::RegisterSecret(rememberedPassword_);
    RememberCredentials(rememberedLogin_, rememberedPassword_);
  } else {
    RememberCredentials("", "");
  }
}

// Update calls this every frame while the toggle is on, so the e-mail preference is written only
// when it changed. OnDestroy passes the very members assigned here, which works because assigning
// a std::string to itself leaves it unchanged.
void FireAuth::RememberCredentials(const std::string& email, const std::string& secret) {
  rememberedLogin_ = email;
  rememberedPassword_ = secret;
  if (engine::PlayerPrefs::GetString("email") != email)
    engine::PlayerPrefs::SetString("email", email);
  // An empty secret means that no password is to be kept; Delete runs only if one is stored.
  if (secret.empty()) {
    if (engine::CredentialStore::Get("pass")) engine::CredentialStore::Delete("pass");
  } else {
    engine::CredentialStore::Set("pass", secret);
  }
}

void FireAuth::SetStatus(const std::string& text) {
  if (auto* t = status.get()) t->text = text;
}

void FireAuth::SetInfoReg(const std::string& text) {
  if (auto* t = infoReg.get()) t->text = text;
}

// A null statusText leaves the status line alone at this point. user has to be set before
// getToken, which asks the cloud service for the current user only when user is empty.
void FireAuth::SignedIn(const services::CloudUser& result, const char* statusText) {
  if (statusText != nullptr) SetStatus(statusText);
  user = result;
  engine::log::Info("User signed in successfully: {} ({})", result.displayName, result.uid);
  getToken();
}

void FireAuth::sign() {
  signInByItself = true;  // the player asks
  StartCoroutine(
      SignIn(services::CloudAuth::SignInWithEmailAndPassword(Text(login), Text(password)),
             "Success", "Invalid email or password"));
}

// Shared ending of the e-mail, game-services and social sign-ins. A cancellation is only logged. A
// null failureText also silences the "unreachable" message, because the null check comes before
// that choice.
engine::Routine FireAuth::SignIn(services::Awaitable<services::Task<services::CloudUser>> signIn,
                                 const char* statusText, const char* failureText) {
  co_await signIn;
  // The reference stays valid for the whole routine, since signIn is a by-value parameter and
  // lives in the coroutine frame.
  const services::Task<services::CloudUser>& task = signIn->result;
  if (task.IsCanceled()) {
    engine::log::Info("SignInWithCredentialAsync was canceled.");
  } else if (task.IsFaulted()) {
    engine::log::Error("SignInWithCredentialAsync encountered an error: {}", task.error);
    if (failureText != nullptr) SetStatus(task.unreachable ? kCloudUnreachable : failureText);
  } else {
    SignedIn(task.result, statusText);
  }
}

void FireAuth::createNewUser() {
  const std::string address = Text(loginReg), secret = Text(passwordReg);
  if (address.empty() || secret.empty()) {
    SetInfoReg("Emty login or pass");
    return;
  }
  StartCoroutine(Register(address, secret));
}

// The strings are taken by value because the routine goes on after createNewUser has returned;
// references to that method's locals would dangle after the first wait.
engine::Routine FireAuth::Register(std::string address, std::string secret) {
  auto created = services::CloudAuth::CreateUserWithEmailAndPassword(address, secret);
  co_await created;
  const services::Task<services::CloudUser>& task = created->result;
  if (task.IsCanceled()) {
    engine::log::Info("CreateUserWithEmailAndPasswordAsync was canceled.");
    SetInfoReg("Canceled");
    co_return;
  }
  // The player sees the same hint for every fault; the actual cause goes to the log.
  if (task.IsFaulted()) {
    engine::log::Error("CreateUserWithEmailAndPasswordAsync encountered an error: {}", task.error);
    SetInfoReg("Invalid email or simple password (must be more than 5 chars)");
    co_return;
  }
  // Registration ends on this screen: the window closes and user is set, but getToken is not
  // called, so no session is opened from here.
  SetStatus("Registration success");
  if (auto* window = registrationWindow.get()) window->SetActive(false);
  user = task.result;
  engine::log::Info("User created successfully: {} ({})", task.result.displayName, task.result.uid);
  // Logged even when the screen is left meanwhile, so it is not a step of this routine.
  services::CloudAuth::SendEmailVerification([](const services::Task<bool>& sent) {
    if (sent.IsCompleted()) {
      engine::log::Info("Verification email sent.");
    } else {
      engine::log::Error("SendEmailVerificationAsync encountered an error: {}", sent.error);
    }
  });
}

void FireAuth::resetPassword() {
  const std::string address = Text(login);
  if (address.empty()) {
    SetStatus("Fill email.");
    return;
  }
  StartCoroutine(ResetPassword(address));
}

// Only success changes the status line; a cancellation or a fault is written to the log and the
// player sees no new text.
engine::Routine FireAuth::ResetPassword(std::string address) {
  auto sent = services::CloudAuth::SendPasswordResetEmail(address);
  co_await sent;
  const services::Task<bool>& task = sent->result;
  if (task.IsCanceled()) {
    engine::log::Info("SendPasswordResetEmailAsync was canceled.");
  } else if (task.IsFaulted()) {
    engine::log::Error("SendPasswordResetEmailAsync encountered an error: {}", task.error);
  } else {
    engine::log::Info("Password reset email sent successfully.");
    SetStatus("Password reset email sent successfully.");
  }
}

void FireAuth::gamesAuth() {
  signInByItself = true;  // the player asks
  services::GameServices::Activate();
  StartCoroutine(GamesSignIn());
}

// First half of the game-services sign-in. Only after a successful authentication is the server
// auth code read and handed to gamesCredentialAuth, which signs in to the cloud with it.
engine::Routine FireAuth::GamesSignIn() {
  auto authenticated = services::GameServices::Authenticate();
  co_await authenticated;
  if (!authenticated->result) {
    SetStatus("LOGING FAIL!!!!");
    co_return;
  }
  gamesCredentialAuth(services::GameServices::GetServerAuthCode());
}

void FireAuth::gamesCredentialAuth(const std::string& code) {
  // With a null failure text, a rejected code shows up in the log but not on the screen.
  StartCoroutine(SignIn(services::CloudAuth::SignInWithGameServicesCode(code), "SUCCESS", nullptr));
}

void FireAuth::socialAuth(const std::string& accessToken) {
  signInByItself = true;  // the player asks (through the social-network login)
  StartCoroutine(SignIn(services::CloudAuth::SignInWithSocialToken(accessToken), nullptr, nullptr));
}

// Can be reached without a preceding SignedIn, from StartServices or by its registered name, so it
// looks up the cloud's current user itself when none is set.
void FireAuth::getToken() {
  if (!user) user = services::CloudAuth::CurrentUser();
  if (!user) {
    engine::log::Error("No cloud user is signed in, so there is no ID token to take; sign in.");
    return;
  }
  id = user->uid;
  SetStatus("Get Token");
  // One ID token at a time: a sign-in that lands while the remembered user's token is being
  // taken (or the other way round) rides on the request already under way.
  if (!tokenRoutine_.isDone()) return;
  tokenRoutine_ = StartCoroutine(TakeToken());
}

// Its handle, tokenRoutine_, counts as busy until the server exchange at the end is over as well,
// which is what lets getToken turn away a second request.
engine::Routine FireAuth::TakeToken() {
  auto token = services::CloudAuth::GetIdToken(true);
  co_await token;
  const services::Task<std::string>& task = token->result;
  if (task.IsCanceled()) {
    engine::log::Info("TokenAsync was canceled.");
    SetStatus("TokenAsync was canceled.");
    co_return;
  }
  if (task.IsFaulted()) {
    engine::log::Error("TokenAsync encountered an error: {}", task.error);
    SetStatus(task.error);
    co_return;
  }
  SetStatus("Get Token Sucsses");
  // Read after the wait, because a sign-in that landed meanwhile may have replaced user; id is the
  // fallback when user is empty.
  const std::string uid = user ? user->uid : id.value_or("");
  engine::log::Info("User id: {}", uid);
  engine::CrashLog::SetUserId(uid);
  // The exchange is part of the token's turn: a second sign-in landing meanwhile (the remembered
  // user and the remembered credentials both sign in at start) rides on it instead of exchanging
  // again, which would leave the first session with a token the server has replaced.
  co_await setTokenOnVelmoraServer(task.result);
}

// Last step of the sign-in. Failed reloads the sign-in screen, Success goes on to the game, and
// any other outcome ends the routine with the screen left as it is.
engine::Routine FireAuth::setTokenOnVelmoraServer(std::string token) {
  engine::log::Info("TokenOnVelmoraServe");
  const VelmoraCertificate certificate(Configuration::certificatePin);
  // Shared with ExchangeToken, so the object lives as long as either routine needs it; outcome,
  // unreachable and token are read only after the wait below.
  auto exchange = std::make_shared<TokenExchange>();
  // Made before the wait: no temporaries inside the co_await expression.
  engine::Routine exchanging = ExchangeToken(
      serverURL, std::move(token),
      [certificate](std::span<const std::uint8_t> der) {
        return certificate.ValidateCertificate(der);
      },
      exchange);
  co_await std::move(exchanging);

  if (exchange->outcome == TokenExchange::Outcome::Failed) {
    // Not again by itself: the player signs in when the server is back, instead of a new try
    // every 3 seconds that resets the form. The new sign-in screen tells what happened.
    signInByItself = false;
    notice = exchange->unreachable ? kServerUnreachable : "Error";
    // The wait keeps tokenRoutine_ unfinished, so getToken starts no second exchange before the
    // screen reloads. Flag and notice are set ahead of it because the reload replaces this screen.
    co_await engine::WaitForSeconds{3};
    engine::SceneManager::LoadScene("Auth");
    co_return;
  }
  if (exchange->outcome != TokenExchange::Outcome::Success) co_return;
  VelmoraToken = exchange->token;
  engine::log::Info("Session token received; connecting the real-time session");
  if (WebsoketManager* ws = WebsoketManager::Find())
    ws->AuthWs();
  else
    engine::log::Error("No network holder (tag ResourceManger) is open; the socket stays closed.");
  co_await engine::NextFrame{};
  // Party is static and outlives scenes; clearing it keeps the party of an earlier session from
  // being carried into this one.
  MainController::Party = nullptr;
  engine::SceneManager::LoadScene("LoadScene");
}

// Writes the two spellings that Start reads back; a missing toggle is saved as "False".
void FireAuth::SaveToogleState() {
  const auto* toggle = RememberMe.get();
  engine::PlayerPrefs::SetString("RememberMe", toggle && toggle->isOn ? "True" : "False");
}

void FireAuth::ExitGame() {
  engine::Application::Quit();
}

// The registered names are plain strings, so renaming a C++ member does not change them. They have
// to stay in step with whatever looks the members up by name.
void FireAuth::Reflect(engine::TypeBuilder& t) {
  t.Field("login", &FireAuth::login)
      .Field("password", &FireAuth::password)
      .Field("loginReg", &FireAuth::loginReg)
      .Field("passwordReg", &FireAuth::passwordReg)
      .Field("status", &FireAuth::status)
      .Field("infoReg", &FireAuth::infoReg)
      .Field("registrationWindow", &FireAuth::registrationWindow)
      .Field("RememberMe", &FireAuth::RememberMe)
      .Field("serverURL", &FireAuth::serverURL);
  t.Method("sign", &FireAuth::sign)
      .Method("createNewUser", &FireAuth::createNewUser)
      .Method("resetPassword", &FireAuth::resetPassword)
      .Method("gamesAuth", &FireAuth::gamesAuth)
      .Method("SaveToogleState", &FireAuth::SaveToogleState)
      .Method("ExitGame", &FireAuth::ExitGame)
      .Method("getToken", &FireAuth::getToken);
}

}  // namespace velmora
