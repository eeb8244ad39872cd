// The game end to end, headless through its driver, against a spawned velmora-realm: register,
// sign in and exchange the token, the automatic sign-in of the next start, the failure texts,
// remember-me, the certificate pin of a TLS realm, and no secret in any log file.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "GameProcess.h"
#include "RealmAddresses.h"
#include "realm/testkit/RealmProcess.h"
#include "realm/testkit/TempDir.h"

namespace velmora_e2e {
namespace {

namespace fs = std::filesystem;
using realm::testkit::RealmProcess;

constexpr const char* kEmail = "wren@example.org";
// Typed a letter at a time below: "t", "tr", "tru", "true"... must never mask the driver's own
// answers ("ok":true) or anything else but the whole password.
constexpr const char* kPassword = "true-wren-secret-42";

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SignInEndToEnd : public ::testing::Test {
 protected:
  std::vector<std::string> Settings(const RealmProcess& realm) const {
    std::vector<std::string> s = RealmAddresses(realm);
    return s;
  }
  static std::string SetText(const std::string& path, const std::string& text) {
    return R"({"cmd":"set_text","path":")" + path + R"(","text":)" + Quote(text) + "}";
  }
  static std::string Click(const std::string& path) {
    return R"({"cmd":"click","path":")" + path + R"("})";
  }
  static std::string Pref(GameProcess& game, const char* key) {
    auto d = game.Call(std::string(R"({"cmd":"prefs","key":")") + key + R"("})");
    return d["result"].IsString() ? d["result"].GetString() : "(not a text)";
  }
  static std::string Logs(GameProcess& game) {
    auto d = game.Call(R"({"cmd":"logs"})");
    std::string all;
    for (const auto& line : d["result"].GetArray())
      all += std::string(line["text"].GetString()) + "\n";
    return all;
  }
  // Runs frames until a log line holds the text (answers of the realm take real time).
  static bool WaitLogged(GameProcess& game, const std::string& text) {
    return game.StepUntil([&] { return Logs(game).find(text) != std::string::npos; }, 3000, 5);
  }
  // The exchange succeeded, the socket opened and sent AUTH, and the loading screen came.
  static void ExpectExchanged(GameProcess& game) {
    ASSERT_EQ(game.WaitFor("text", "Get Token Sucsses"), "");
    ASSERT_EQ(game.WaitFor("scene", "LoadScene"), "") << Logs(game);
    ASSERT_TRUE(WaitLogged(game, "Connection open!")) << Logs(game);
    // The server's AUTH reply fills the character.
    const bool character = game.StepUntil(
        [&] {
          auto state = game.Call(R"({"cmd":"state"})");
          return state["ok"].GetBool() && state["result"]["character"].IsObject();
        },
        3000, 5);
    EXPECT_TRUE(character) << Logs(game);
    const std::string logs = Logs(game);
    EXPECT_NE(logs.find("TokenOnVelmoraServe"), std::string::npos) << logs;
    EXPECT_NE(logs.find("\nAUTH\n"), std::string::npos) << logs;
    EXPECT_EQ(logs.find("The token exchange failed"), std::string::npos) << logs;
  }

  realm::testkit::TempDir tmp;
  fs::path data = tmp.path() / "game";
};

TEST_F(SignInEndToEnd, RegisterSignInAndTheNextStartSignsInByItselfWithNoSecretInTheLogs) {
  RealmProcess realm(tmp.path() / "realm");
  {
    GameProcess game(data, Settings(realm));
    ASSERT_EQ(game.Do(R"({"cmd":"step","frames":2})"), "");
    ASSERT_EQ(game.Do(Click("PopupCanvas/PrivacyPolicy/Accept")), "");

    // Registration: empty fields first, then a real account (its verification mail goes out).
    ASSERT_EQ(game.Do(Click("Canvas/Login/Register")), "");
    ASSERT_EQ(game.Do(SetText("Canvas/RegistrationWindow/Password", kPassword)), "");
    ASSERT_EQ(game.Do(Click("Canvas/RegistrationWindow/Create")), "");
    ASSERT_EQ(game.WaitFor("text", "Emty login or pass"), "");
    ASSERT_EQ(game.Do(SetText("Canvas/RegistrationWindow/Email", kEmail)), "");
    ASSERT_EQ(game.Do(Click("Canvas/RegistrationWindow/Create")), "");
    ASSERT_EQ(game.WaitFor("text", "Registration success"), "");
    // The game then asks the cloud service for the verification mail; frames carry the request.
    std::string outbox;
    game.StepUntil(
        [&] {
          outbox = realm::testkit::RunRealmCommand(
                       {"admin", "--data-dir", (tmp.path() / "realm").string(), "outbox"})
                       .second;
          return outbox.find("verify-email") != std::string::npos;
        },
        1500, 3);
    EXPECT_NE(outbox.find("verify-email"), std::string::npos) << outbox;

    // The password typed a letter at a time with remember-me on (each frame keeps what is
    // typed); then a wrong one; then remember-me on and off again before leaving.
    ASSERT_EQ(game.Do(SetText("Canvas/Login/Email", kEmail)), "");
    ASSERT_EQ(game.Do(R"({"cmd":"toggle","path":"Canvas/Login/RememberMe","on":true})"), "");
    const std::string password = kPassword;
    for (std::size_t n = 1; n <= password.size(); ++n) {
      ASSERT_EQ(game.Do(SetText("Canvas/Login/Password", password.substr(0, n))), "");
      ASSERT_EQ(game.Do(R"({"cmd":"step","frames":1})"), "");
    }
    ASSERT_EQ(game.Do(R"({"cmd":"toggle","path":"Canvas/Login/RememberMe","on":false})"), "");
    ASSERT_EQ(game.Do(SetText("Canvas/Login/Password", "not-the-password")), "");
    ASSERT_EQ(game.Do(Click("Canvas/Login/SignIn")), "");
    ASSERT_EQ(game.WaitFor("text", "Invalid email or password"), "");
    ASSERT_EQ(game.Do(R"({"cmd":"toggle","path":"Canvas/Login/RememberMe","on":true})"), "");
    ASSERT_EQ(game.Do(R"({"cmd":"step","frames":2})"), "");
    EXPECT_EQ(Pref(game, "email"), kEmail);
    ASSERT_EQ(game.Do(R"({"cmd":"toggle","path":"Canvas/Login/RememberMe","on":false})"), "");
    EXPECT_EQ(game.Quit(), 0);
  }
  {
    // Remember-me off forgot the address and the password; now sign in with it on.
    GameProcess game(data, Settings(realm));
    ASSERT_EQ(game.Do(R"({"cmd":"step","frames":2})"), "");
    EXPECT_EQ(Pref(game, "email"), "");
    EXPECT_STREQ(game.Call(R"({"cmd":"text","path":"Canvas/Login/Email"})")["result"].GetString(),
                 "");
    EXPECT_STREQ(
        game.Call(R"({"cmd":"text","path":"Canvas/Login/Password"})")["result"].GetString(), "");
    ASSERT_EQ(game.Do(SetText("Canvas/Login/Email", kEmail)), "");
    ASSERT_EQ(game.Do(SetText("Canvas/Login/Password", kPassword)), "");
    ASSERT_EQ(game.Do(R"({"cmd":"toggle","path":"Canvas/Login/RememberMe","on":true})"), "");
    ASSERT_EQ(game.Do(Click("Canvas/Login/SignIn")), "");
    ExpectExchanged(game);
    EXPECT_EQ(game.Quit(), 0);
  }
  {
    // The next start signs in with no input at all.
    GameProcess game(data, Settings(realm));
    ExpectExchanged(game);
    EXPECT_EQ(Pref(game, "email"), kEmail);
    EXPECT_EQ(game.Quit(), 0);
  }
  // No password in any file of the data folder; no ID token (a JWT), refresh, push or session
  // token (long hex) in any file the game writes (downloaded bundles hold the store's bytes).
  const std::regex longHex("[0-9a-fA-F]{40,}");
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(data)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string file = entry.path().string();
    const std::string text = ReadFile(entry.path());
    EXPECT_EQ(text.find(kPassword), std::string::npos) << file;
    EXPECT_EQ(text.find("not-the-password"), std::string::npos) << file;
    const std::string ext = entry.path().extension().string();
    if (ext == ".bundle" || ext == ".part") continue;
    EXPECT_EQ(text.find("eyJ"), std::string::npos) << file;
    EXPECT_FALSE(std::regex_search(text, longHex)) << file;
  }
  EXPECT_GE(files, 3) << "the logs at least";
  const std::string log = ReadFile(data / "velmora.log");
  EXPECT_NE(log.find("User id: "), std::string::npos);
  EXPECT_EQ(log.find("tru***"), std::string::npos) << "no piece of the password was masked";
}

// Registration and sign-in played from the keyboard: Enter on the privacy notice, Tab between
// the fields, typing, Ctrl+A to replace what is there, Enter for the window's default button,
// Escape to close the registration window.
TEST_F(SignInEndToEnd, TheSignInFormIsPlayedFromTheKeyboard) {
  RealmProcess realm(tmp.path() / "realm");
  GameProcess game(data, Settings(realm));
  const auto key = [](const std::string& name, bool ctrl = false) {
    return R"({"cmd":"key","key":")" + name + R"(","ctrl":)" + (ctrl ? "true" : "false") + "}";
  };
  const auto type = [](const std::string& text) {
    return R"({"cmd":"type","text":)" + Quote(text) + "}";
  };
  const auto shown = [&](const std::string& path) {
    auto d = game.Call(R"({"cmd":"find","path":")" + path + R"("})");
    return d["ok"].GetBool() && d["result"].IsArray() && !d["result"].Empty() &&
           d["result"][0]["activeInHierarchy"].GetBool();
  };
  ASSERT_EQ(game.Do(R"({"cmd":"step","frames":2})"), "");
  ASSERT_EQ(game.Do(key("Enter")), "");  // the notice's default button: Accept
  ASSERT_EQ(game.Do(R"({"cmd":"step","frames":2})"), "");
  EXPECT_FALSE(shown("PopupCanvas/PrivacyPolicy"));

  ASSERT_EQ(game.Do(Click("Canvas/Login/Register")), "");
  ASSERT_TRUE(shown("Canvas/RegistrationWindow"));
  for (const std::string& step : {key("Tab"), type(kEmail), key("Tab"), type(kPassword)})
    ASSERT_EQ(game.Do(step), "");
  ASSERT_EQ(game.Do(key("Enter")), "");  // Create
  ASSERT_EQ(game.WaitFor("text", "Registration success"), "");
  ASSERT_EQ(game.Do(key("Escape")), "");  // Close
  ASSERT_EQ(game.Do(R"({"cmd":"step","frames":2})"), "");
  EXPECT_FALSE(shown("Canvas/RegistrationWindow"));

  for (const std::string& step :
       {key("Tab"), key("A", true), type(kEmail), key("Tab"), key("A", true), type(kPassword)})
    ASSERT_EQ(game.Do(step), "");
  EXPECT_STREQ(game.Call(R"({"cmd":"text","path":"Canvas/Login/Email"})")["result"].GetString(),
               kEmail);
  ASSERT_EQ(game.Do(key("Enter")), "");  // Sign in
  ExpectExchanged(game);
  EXPECT_EQ(game.Quit(), 0);
}

TEST_F(SignInEndToEnd, ATlsRealmWhoseKeyDoesNotMatchThePinIsRefused) {
  RealmProcess realm(tmp.path() / "realm", {"--tls"});
  auto settings = Settings(realm);
  settings.back() = "certificatePin=" + std::string(64, 'A');
  GameProcess game(data, settings);
  ASSERT_EQ(game.Do(R"({"cmd":"step","frames":2})"), "");
  ASSERT_EQ(game.Do(Click("PopupCanvas/PrivacyPolicy/Accept")), "");
  ASSERT_EQ(game.Do(Click("Canvas/Login/Register")), "");
  ASSERT_EQ(game.Do(SetText("Canvas/RegistrationWindow/Email", kEmail)), "");
  ASSERT_EQ(game.Do(SetText("Canvas/RegistrationWindow/Password", kPassword)), "");
  ASSERT_EQ(game.Do(Click("Canvas/RegistrationWindow/Create")), "");
  ASSERT_EQ(game.WaitFor("text", "Registration success"), "");
  ASSERT_EQ(game.Do(SetText("Canvas/Login/Email", kEmail)), "");
  ASSERT_EQ(game.Do(SetText("Canvas/Login/Password", kPassword)), "");
  ASSERT_EQ(game.Do(Click("Canvas/Login/SignIn")), "");
  ASSERT_EQ(game.WaitFor("text", "Get Token Sucsses"), "");
  ASSERT_TRUE(WaitLogged(game, "The token exchange failed"));
  ASSERT_EQ(game.Do(R"({"cmd":"advance","seconds":4})"), "");
  const std::string logs = Logs(game);
  EXPECT_EQ(logs.find("Session token received"), std::string::npos) << logs;
  EXPECT_NE(logs.find("does not match the configured pin"), std::string::npos) << logs;
  EXPECT_NE(logs.find("The token exchange failed"), std::string::npos) << logs;
  auto scene = game.Call(R"({"cmd":"scene"})");
  EXPECT_STREQ(scene["result"].GetString(), "Auth");
  EXPECT_EQ(game.Quit(), 0);
}

}  // namespace
}  // namespace velmora_e2e
