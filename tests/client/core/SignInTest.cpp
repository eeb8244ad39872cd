// The sign-in screen against a spawned velmora-realm: registration, e-mail sign-in, the token
// exchange, the automatic sign-in of a known cloud user, the test providers, remember-me, and the
// certificate pin of a TLS realm.
#include <atomic>

#include "ComponentOf.h"
#include "HttpPeer.h"
#include "SessionFixture.h"
#include "client/core/FireAuth.h"
#include "client/core/MainController.h"
#include "client/core/ScenesManager.h"
#include "client/core/SocialLogin.h"
#include "client/core/TestPlayerDialog.h"
#include "client/core/WindowSwitch.h"
#include "realm/testkit/RealmProcess.h"
#include "services/SystemLanguage.h"

namespace velmora_test {
namespace {

namespace fs = std::filesystem;
using velmora::FireAuth;

// Long enough for registration, which refuses "abc", and distinctive enough to be searched for in
// the log files.
constexpr const char* kPassword = "correct-horse-7";

// Works the controls of the sign-in screen as a player would. A test first sets the server
// addresses, with UseRealm() or single settings, and then calls OpenAuth(), because the
// configuration is read when the game starts.
class SignInTest : public SessionFixture {
 protected:
  SignInTest() {
    // The game's own content, with a stand-in loading screen to arrive on.
    content = dir.path() / "content";
    // The scenes folder is a real one while the other folders are links, so a scene can be
    // replaced here without touching the source tree.
    fs::create_directories(content / "scenes");
    for (const char* sub : {"ui", "i18n", "prefabs"})
      fs::create_directory_symlink(fs::path(VELMORA_SOURCE_DIR) / "content" / sub, content / sub);
    fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "content/scenes/Auth.scene.json",
                  content / "scenes/Auth.scene.json");
    // Arriving on this one-object scene is enough to show that the sign-in went through.
    std::ofstream(content / "scenes/LoadScene.scene.json") << R"({"objects":[{"name":"Loading"}]})";
    // Static fields outlive a test in the same process, so what an earlier one left is dropped
    // here.
    FireAuth::VelmoraToken.reset();
    FireAuth::id.reset();
    FireAuth::signInByItself = true;
    FireAuth::notice.clear();
  }

  // A test may replace single values afterwards, such as the pin or the game server's address, as
  // long as that happens before OpenAuth().
  void UseRealm(const realm::testkit::RealmProcess& r) {
    for (const char* key : {"serverURL", "serverWS", "cloudURL", "certificatePin"})
      engine::Settings::Set(key, r.Field(key));
  }

  // A new start of the game on the sign-in screen.
  void OpenAuth() {
    // Preferences, credentials and the cloud sign-in stay, which makes this a restart and not a
    // first start. VelmoraToken and id are not reset here, so a test that waits for new ones has
    // to clear the old ones itself.
    Stop();
    FireAuth::signInByItself = true;  // a new process
    FireAuth::notice.clear();
    engine::Settings::Set("contentRoot", content.string());
    Start();
    engine::SceneManager::LoadScene("Auth");
    engine().Step(2);
    ASSERT_EQ(Scene(), "Auth");
  }

  std::string Scene() { return engine::SceneManager::GetActiveScene().name(); }
  // Looked up on each call, since every load of the screen brings a new FireAuth. It throws
  // instead of returning null, which ends the test as a failure.
  FireAuth& Auth() {
    auto* o = engine::GameObject::Find("FireAuth");
    if (o == nullptr || o->GetComponent<FireAuth>() == nullptr)
      throw std::runtime_error("no FireAuth on the screen");
    return *o->GetComponent<FireAuth>();
  }
  void Type(const std::string& path, const std::string& text) {
    auto* o = engine::GameObject::FindByPath(path);
    // ASSERT leaves only this helper; the calling test goes on after the failure is recorded.
    ASSERT_NE(o, nullptr) << path;
    velmora_test::ComponentOf<engine::ui::InputField>(*o).SetText(text);
  }
  std::string Status() { return Auth().status->text; }
  // Meant for texts of the sign-in screen only: Status() throws if the game moves on to a scene
  // without a FireAuth while this is polling.
  bool WaitStatus(const std::string& text) {
    return RunUntil([&] { return Status() == text; });
  }
  bool WaitScene(const std::string& name) {
    return RunUntil([&] { return Scene() == name; });
  }

  // Does not wait for an answer. An empty field is refused at once in infoReg, while other results
  // come in later frames, so callers wait for the text.
  void Register(const std::string& email, const std::string& secret) {
    auto* window =
        engine::GameObject::FindComponentByPath<velmora::WindowSwitch>("Canvas/RegistrationWindow");
    ASSERT_NE(window, nullptr);
    window->Show();
    Type("Canvas/RegistrationWindow/Email", email);
    Type("Canvas/RegistrationWindow/Password", secret);
    Auth().createNewUser();
  }
  // Returns before the outcome is known; it shows later as a status text or as the change to
  // "LoadScene".
  void SignIn(const std::string& email, const std::string& secret) {
    Type("Canvas/Login/Email", email);
    Type("Canvas/Login/Password", secret);
    Auth().sign();
  }
  // Answers the test-player dialog once it opens.
  void AnswerDialog(const std::optional<std::string>& name) {
    // The window may be absent or still hidden in the first frames, so both are checked.
    ASSERT_TRUE(RunUntil([] {
      auto* w = engine::GameObject::FindByPath("PopupCanvas/TestPlayer");
      return w != nullptr && w->activeSelf();
    }));
    auto* dialog = engine::GameObject::FindComponent<velmora::TestPlayerDialog>("FireAuth");
    ASSERT_NE(dialog, nullptr);
    // No name means that the player cancels the dialog.
    if (!name) return dialog->Cancel();
    Type("PopupCanvas/TestPlayer/Name", *name);
    dialog->Confirm();
  }

  // No secret of the run in any log file.
  void ExpectNoSecretInLogs(const std::vector<std::string>& secrets) {
    // The log is closed before its files are read and opened again below, so the rest of the test
    // can go on logging.
    engine::log::Shutdown();
    for (const char* file : {"velmora.log", "crashlog.jsonl", "analytics.jsonl"}) {
      const std::string text = ReadFile(file);
      for (const auto& secret : secrets) {
        // An empty text would be found at position 0 of any file. Failing here tells a value that
        // was never set from one that was logged.
        ASSERT_FALSE(secret.empty());
        EXPECT_EQ(text.find(secret), std::string::npos) << file << " holds a secret";
      }
    }
    engine::log::Init(dir.path());
  }

  // The content root built by the constructor; OpenAuth() hands it to the engine.
  fs::path content;
};

TEST_F(SignInTest, RegisterThenSignInExchangesTheTokenAndASecondStartSignsInByItself) {
  realm::testkit::RealmProcess realm(dir.path() / "realm");
  UseRealm(realm);
  OpenAuth();

  Register("ada@example.org", kPassword);
  ASSERT_TRUE(WaitStatus("Registration success")) << Status();
  engine::GameObject* registration = engine::GameObject::FindByPath("Canvas/RegistrationWindow");
  ASSERT_NE(registration, nullptr);
  EXPECT_FALSE(registration->activeSelf());
  // Thirty frames give an unwanted sign-in after the registration the chance to show itself.
  engine().Step(30);
  EXPECT_EQ(Scene(), "Auth") << "registering does not enter the game";
  EXPECT_FALSE(FireAuth::VelmoraToken);
  // The verification mail is sent when the game asks the cloud service for it.
  ASSERT_TRUE(RunUntil([&] { return Logged("Verification email sent."); }));
  // Asks the realm's own admin command on the same data folder, so the mail is confirmed from the
  // server side and not just by the client's log line.
  auto [status, outbox] = realm::testkit::RunRealmCommand(
      {"admin", "--data-dir", (dir.path() / "realm").string(), "outbox"});
  EXPECT_EQ(status, 0);
  EXPECT_NE(outbox.find("verify-email"), std::string::npos) << outbox;
  EXPECT_NE(outbox.find("ada@example.org"), std::string::npos) << outbox;

  SignIn("ada@example.org", kPassword);
  ASSERT_TRUE(WaitScene("LoadScene")) << Status();
  ASSERT_TRUE(FireAuth::VelmoraToken);
  ASSERT_TRUE(FireAuth::id);
  EXPECT_TRUE(Logged("User signed in successfully:"));
  EXPECT_TRUE(Logged("User id: " + *FireAuth::id));
  EXPECT_TRUE(Logged("TokenOnVelmoraServe"));
  // The request itself carries "token=" ahead of the language, so finding "?language=" here shows
  // that the logged address leaves the token out.
  EXPECT_TRUE(Logged("/Authorization/fbverification?language="));
  // The socket opened and its AUTH answer brought the character.
  ASSERT_TRUE(RunUntil([] { return velmora::MainController::character != nullptr; }));
  EXPECT_TRUE(Logged("Connection open!"));
  // Kept for two checks below: the second start must bring a different token, and neither of them
  // may appear in the logs.
  const std::string session = *FireAuth::VelmoraToken;
  const std::string refresh = engine::CredentialStore::Get("cloud.refreshToken").value_or("");

  // A new start: the remembered cloud user goes straight on to the exchange.
  FireAuth::VelmoraToken.reset();
  velmora::MainController::character = nullptr;
  Mark();
  OpenAuth();
  ASSERT_TRUE(WaitScene("LoadScene"));
  ASSERT_TRUE(FireAuth::VelmoraToken);
  EXPECT_NE(*FireAuth::VelmoraToken, session);
  ExpectNoSecretInLogs({kPassword, session, *FireAuth::VelmoraToken, refresh});
}

TEST_F(SignInTest, FormFailuresShowTheirStatusTextsAndSendNothing) {
  realm::testkit::RealmProcess realm(dir.path() / "realm");
  UseRealm(realm);
  OpenAuth();

  // An empty address or password is refused inside the call, so the text is checked without
  // running a frame.
  Register("", kPassword);
  EXPECT_EQ(Auth().infoReg->text, "Emty login or pass");
  Register("bob@example.org", "");
  EXPECT_EQ(Auth().infoReg->text, "Emty login or pass");
  // Three characters where the text asks for more than five. This refusal arrives in a later
  // frame, hence the wait.
  Register("bob@example.org", "abc");
  ASSERT_TRUE(RunUntil([&] {
    return Auth().infoReg->text == "Invalid email or simple password (must be more than 5 chars)";
  }));
  // The realm's list of accounts shows that the refused attempts created none.
  auto [status, accounts] = realm::testkit::RunRealmCommand(
      {"admin", "--data-dir", (dir.path() / "realm").string(), "accounts"});
  EXPECT_EQ(accounts.find("bob@example.org"), std::string::npos) << accounts;

  // The same address is still free after the refusals, so it can be registered properly now.
  Register("bob@example.org", kPassword);
  ASSERT_TRUE(WaitStatus("Registration success"));
  SignIn("bob@example.org", "wrong-password");
  ASSERT_TRUE(WaitStatus("Invalid email or password"));
  EXPECT_TRUE(Logged("SignInWithCredentialAsync encountered an error: "));
  EXPECT_EQ(Scene(), "Auth");

  // The reset takes its address from the login form's field, so that field is emptied first to
  // reach the "Fill email." answer.
  Type("Canvas/Login/Email", "");
  Auth().resetPassword();
  EXPECT_EQ(Status(), "Fill email.");
  Type("Canvas/Login/Email", "bob@example.org");
  Auth().resetPassword();
  ASSERT_TRUE(WaitStatus("Password reset email sent successfully."));
  ExpectNoSecretInLogs({kPassword, "wrong-password"});
}

TEST_F(SignInTest, TestPlayersOfGameServicesAndTheSocialNetworkSignIn) {
  realm::testkit::RealmProcess realm(dir.path() / "realm");
  UseRealm(realm);
  OpenAuth();

  Auth().gamesAuth();
  AnswerDialog(std::nullopt);
  EXPECT_TRUE(WaitStatus("LOGING FAIL!!!!")) << Status();

  auto* social = engine::GameObject::FindComponent<velmora::SocialLogin>("FireAuth");
  ASSERT_NE(social, nullptr);
  social->CallSocialLogin();
  AnswerDialog(std::nullopt);
  engine().Step(1);  // the waiting routine goes on in the frame's routine phase
  EXPECT_TRUE(Logged("User cancelled login"));

  social->CallSocialLogin();
  AnswerDialog("carol");
  ASSERT_TRUE(WaitScene("LoadScene")) << Status();
  // Remembered for the comparison at the end with the account that the other provider gives for
  // the same name.
  const std::string socialAccount = FireAuth::id.value_or("");

  // Logging out signs out of the cloud, so the sign-in screen then waits for input.
  auto& scenes = engine::GameObject::Create("ScenesManager").AddComponent<velmora::ScenesManager>();
  engine().Step(1);
  scenes.logout();
  ASSERT_TRUE(WaitScene("Auth"));
  EXPECT_FALSE(FireAuth::VelmoraToken);
  EXPECT_FALSE(services::CloudAuth::CurrentUser());
  // A known cloud user would be signed in by itself on this screen, so sixty quiet frames show
  // that the logout also reached the cloud sign-in.
  engine().Step(60);
  EXPECT_EQ(Scene(), "Auth");
  OpenAuth();
  engine().Step(60);
  EXPECT_EQ(Scene(), "Auth") << "a new start knows no cloud user either";
  Auth().gamesAuth();
  // The same name through the other provider. The prefix, "gs:" or "sn:", is part of the player's
  // identity, so the two accounts must differ.
  AnswerDialog("carol");
  ASSERT_TRUE(WaitScene("LoadScene")) << Status();
  EXPECT_NE(FireAuth::id.value_or(""), socialAccount) << "gs:carol and sn:carol are two players";
  ExpectNoSecretInLogs({"gs:carol", "sn:carol"});
}

TEST_F(SignInTest, RememberMeKeepsTheAddressAndThePasswordOnlyWhileOn) {
  // No realm is started, because remember-me works on local storage alone.
  engine::Settings::Set("cloudURL", "http://127.0.0.1:1");
  engine::PlayerPrefs::SetString("RememberMe", "true");
  engine::PlayerPrefs::SetString("email", "dora@example.org");
  engine::PlayerPrefs::SetString("pass", "old-plain-secret");  // an older client's plain copy
  OpenAuth();
  EXPECT_TRUE(Auth().RememberMe->isOn) << "\"true\" in any letter case";
  EXPECT_EQ(Auth().login->text, "dora@example.org");
  EXPECT_EQ(Auth().password->text, "old-plain-secret");
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("pass")) << "moved out of the plain preferences";
  EXPECT_EQ(engine::CredentialStore::Get("pass").value_or(""), "old-plain-secret");

  Type("Canvas/Login/Password", "new-secret-9");
  // One frame is enough for the typed password to reach the credential store; the screen need not
  // be left first.
  engine().Step(1);
  EXPECT_EQ(engine::CredentialStore::Get("pass").value_or(""), "new-secret-9");
  // The file on disk must not hold the password in readable form.
  EXPECT_EQ(ReadFile("credentials.dat").find("new-secret-9"), std::string::npos);
  // Leaving the screen with remember-me on keeps both.
  engine::SceneManager::LoadScene("LoadScene");
  engine().Step(1);
  EXPECT_EQ(engine::PlayerPrefs::GetString("email"), "dora@example.org");
  EXPECT_EQ(engine::CredentialStore::Get("pass").value_or(""), "new-secret-9");

  OpenAuth();
  EXPECT_EQ(Auth().password->text, "new-secret-9");
  Auth().RememberMe->SetIsOn(false);
  // The switch itself is stored at once, while the address and password are checked after the
  // screen has been left.
  EXPECT_EQ(engine::PlayerPrefs::GetString("RememberMe"), "False");
  engine::SceneManager::LoadScene("LoadScene");
  engine().Step(1);
  EXPECT_EQ(engine::PlayerPrefs::GetString("email"), "");
  EXPECT_FALSE(engine::CredentialStore::Get("pass"));
  OpenAuth();
  EXPECT_FALSE(Auth().RememberMe->isOn);
  EXPECT_EQ(Auth().login->text, "");
  EXPECT_EQ(Auth().password->text, "");
}

TEST_F(SignInTest, APasswordTypedLetterByLetterMasksOnlyTheWholePasswordInTheLog) {
  engine::Settings::Set("cloudURL", "http://127.0.0.1:1");
  engine::PlayerPrefs::SetString("RememberMe", "True");
  OpenAuth();
  const std::string typed = "true-Castle-2231";
  // Every prefix, from "t" up to all 16 characters, stands in the field for one frame with
  // remember-me on, so the store could see each of them.
  for (std::size_t n = 1; n <= typed.size(); ++n) {
    Type("Canvas/Login/Password", typed.substr(0, n));
    engine().Step(1);
  }
  EXPECT_EQ(engine::CredentialStore::Get("pass").value_or(""), typed);
  // Contains "true", the fourth prefix typed. Had each prefix become a secret for the log, this
  // line would come back masked.
  const std::string plain = R"({"id":3,"ok":true} Scene "Castle" was loaded)";
  EXPECT_EQ(engine::log::Redact(plain), plain) << "pieces of the password are no secrets";
  // Leaving the screen makes it final: from then on it is masked.
  engine::SceneManager::LoadScene("LoadScene");
  engine().Step(1);
  EXPECT_EQ(engine::log::Redact("typed " + typed + "."), "typed ***.");
}

TEST_F(SignInTest, ARefusedExchangeKeepsTheScreenAndATransportFailureReturnsToAuth) {
  realm::testkit::RealmProcess realm(dir.path() / "realm");
  UseRealm(realm);
  // Atomic, so the peer's handler can read the status while the test changes it.
  std::atomic<int> status{200};
  HttpPeer server([&](const SeenRequest&) {
    return PeerAnswer{status.load(), R"({"status":1,"message":"refused"})"};
  });
  // Only the game server is replaced; accounts and ID tokens still come from the realm.
  engine::Settings::Set("serverURL", server.BaseUrl());
  OpenAuth();
  Register("eve@example.org", kPassword);
  ASSERT_TRUE(WaitStatus("Registration success"));

  SignIn("eve@example.org", kPassword);
  // The peer answers HTTP 200 with a body whose status is 1, so the transport succeeds but no
  // session token is given.
  ASSERT_TRUE(RunUntil([&] { return server.SeenCount() == 1 && Status() == "Get Token Sucsses"; }));
  // Longer than the 3 seconds after which a failed exchange reloads the screen, so a refusal is
  // shown to leave it alone.
  engine().Advance(5);
  EXPECT_EQ(Status(), "Get Token Sucsses");
  EXPECT_EQ(Scene(), "Auth");
  EXPECT_FALSE(FireAuth::VelmoraToken);
  const SeenRequest seen = server.Seen().at(0);
  EXPECT_TRUE(seen.target.starts_with("/Authorization/fbverification?token=")) << seen.target;
  EXPECT_TRUE(seen.target.ends_with("&language=" + services::SystemLanguageName())) << seen.target;

  // A failed exchange returns to a fresh sign-in screen after 3 seconds.
  status = 500;
  // The scene is called "Auth" before and after the reload, so only the end of the old FireAuth
  // shows that a fresh screen was opened.
  const engine::Ref<FireAuth> before(&Auth());
  Auth().getToken();
  ASSERT_TRUE(RunUntil([&] { return Logged("The token exchange failed"); }));
  // 2.9 seconds stay short of the 3, and the 0.2 that follow bring the total to 3.1.
  engine().Advance(2.9);
  EXPECT_TRUE(before) << "left before the 3 seconds";
  engine().Advance(0.2);
  EXPECT_FALSE(before);
  EXPECT_EQ(Scene(), "Auth");
  EXPECT_FALSE(FireAuth::VelmoraToken);
  // The failure is told on the screen the player now sees, and the known cloud user is not
  // signed in again by itself: no new exchange however long the screen stays.
  engine().Step(2);
  EXPECT_EQ(Status(), "Error");
  // The count after the failure is the baseline; a repeated automatic sign-in would raise it.
  const std::size_t exchanges = server.SeenCount();
  engine().Advance(10);
  RunUntil([] { return false; }, 0.5);  // real time for a request that would be on its way
  EXPECT_EQ(server.SeenCount(), exchanges);
  EXPECT_EQ(Status(), "Error");
  EXPECT_EQ(Scene(), "Auth");

  // A game server that does not answer at all says so; the player's own sign-in asks again.
  Auth().serverURL = "http://127.0.0.1:1";
  // Without a new mark, the failure logged earlier would satisfy the wait below at once.
  Mark();
  SignIn("eve@example.org", kPassword);
  ASSERT_TRUE(RunUntil([&] { return Logged("The token exchange failed: "); }));
  engine().Advance(3.1);
  engine().Step(2);
  EXPECT_EQ(Status(), FireAuth::kServerUnreachable);

  // So does a cloud service that cannot be reached: not "Invalid email or password".
  engine::Settings::Set("cloudURL", "http://127.0.0.1:1");
  // The restart is needed because the changed cloud address is only read at the start.
  OpenAuth();
  SignIn("eve@example.org", kPassword);
  ASSERT_TRUE(WaitStatus(FireAuth::kCloudUnreachable)) << Status();
}

TEST_F(SignInTest, ATlsRealmIsTrustedOnlyWithTheMatchingPin) {
  realm::testkit::RealmProcess realm(dir.path() / "realm", {"--tls"});
  ASSERT_TRUE(realm.Field("serverURL").starts_with("https://"));
  UseRealm(realm);
  const std::string pin = realm.Field("certificatePin");
  ASSERT_FALSE(pin.empty());
  std::string wrong = pin;
  // Changes only the last character, so the pin keeps its length: a final "0" becomes "1" and any
  // other character becomes "0".
  wrong.back() = wrong.back() == '0' ? '1' : '0';
  engine::Settings::Set("certificatePin", wrong);
  OpenAuth();
  // Registration succeeds even with the wrong pin; the mismatch shows at the token exchange with
  // the game server.
  Register("finn@example.org", kPassword);
  ASSERT_TRUE(WaitStatus("Registration success"));
  SignIn("finn@example.org", kPassword);
  ASSERT_TRUE(RunUntil([&] { return Logged("The token exchange failed"); }));
  EXPECT_TRUE(Logged("does not match the configured pin"));
  // Goes past the 3 seconds after which a failed exchange returns to the sign-in screen, so the
  // checks see the final state.
  engine().Advance(4);
  EXPECT_EQ(Scene(), "Auth");
  EXPECT_FALSE(FireAuth::VelmoraToken);

  engine::Settings::Set("certificatePin", pin);
  OpenAuth();  // the cloud user is known: this start goes on by itself
  ASSERT_TRUE(WaitScene("LoadScene")) << Status();
  EXPECT_TRUE(FireAuth::VelmoraToken);
}

}  // namespace
}  // namespace velmora_test
