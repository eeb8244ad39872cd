// A session the game server refuses (its token was replaced by a newer exchange) against a
// spawned velmora-realm: the real-time session takes a fresh token once and goes on; without a
// fresh token it ends on the sign-in screen with a message, and never loops reconnecting.
#include <memory>
#include <optional>
#include <string>

#include "SessionFixture.h"
#include "client/core/FireAuth.h"
#include "client/core/MainController.h"
#include "client/net/TokenExchange.h"
#include "client/net/WebsoketManager.h"
#include "realm/testkit/RealmProcess.h"
#include "services/CloudAuth.h"

namespace velmora_test {
namespace {

namespace fs = std::filesystem;
using velmora::FireAuth;
using velmora::MainController;

class Runner : public engine::Component {};

class SessionRefusalTest : public SessionFixture {
 protected:
  SessionRefusalTest() {
    for (const char* key : {"serverURL", "serverWS", "cloudURL", "certificatePin"})
      engine::Settings::Set(key, realm.Field(key));
    FireAuth::VelmoraToken.reset();
    FireAuth::id.reset();
    FireAuth::signInByItself = true;
    FireAuth::notice.clear();
    MainController::character = nullptr;
    velmora::WebsoketManager::OutgoingMessages.clear();
    Start();
    runner = &engine::GameObject::Create("Runner").AddComponent<Runner>();
    engine::Object::DontDestroyOnLoad(runner->gameObject());
  }
  ~SessionRefusalTest() override {
    Stop();  // the socket goes before the realm
    MainController::character = nullptr;
  }

  // A cloud account, signed in.
  void SignUp() {
    bool done = false;
    services::CloudAuth::CreateUserWithEmailAndPassword("june@example.org", "june-secret-31",
                                                        [&](const auto&) { done = true; });
    ASSERT_TRUE(RunUntil([&] { return done; }));
    done = false;
    std::optional<services::CloudUser> user;
    services::CloudAuth::SignInWithEmailAndPassword(
        "june@example.org", "june-secret-31", [&](const services::Task<services::CloudUser>& t) {
          if (t.IsCompleted()) user = t.result;
          done = true;
        });
    ASSERT_TRUE(RunUntil([&] { return done; }));
    ASSERT_TRUE(user);
    FireAuth::id = user->uid;
  }
  // A session token from a fresh ID token, as the sign-in screen takes it.
  std::string Exchange() {
    std::optional<std::string> idToken;
    services::CloudAuth::GetIdToken(true, [&](const services::Task<std::string>& t) {
      idToken = t.IsCompleted() ? t.result : "";
    });
    if (!RunUntil([&] { return idToken.has_value(); }) || idToken->empty()) return "";
    auto result = std::make_shared<velmora::TokenExchange>();
    engine::Routine exchanging =
        velmora::ExchangeToken(velmora::Configuration::serverURL, *idToken,
                               velmora::Configuration::CertificatePinCheck(), result);
    runner->StartCoroutine(std::move(exchanging));
    RunUntil([&] { return result->outcome != velmora::TokenExchange::Outcome::Pending; });
    return result->token;
  }
  // The network holder with the real-time component, connecting with `token`.
  velmora::WebsoketManager& Connect(const std::string& token) {
    FireAuth::VelmoraToken = token;
    auto& holder = engine::GameObject::Create("ResourceManger");
    holder.SetTag("ResourceManger");
    auto& ws = holder.AddComponent<velmora::WebsoketManager>();
    engine().Step(1);
    ws.AuthWs();
    return ws;
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (const auto& line : engine::log::RecentLines(mark_))
      if (line.text.find(text) != std::string::npos) ++n;
    return n;
  }

  realm::testkit::RealmProcess realm{dir.path() / "realm"};
  Runner* runner = nullptr;
};

TEST_F(SessionRefusalTest, ARefusedSessionTakesAFreshTokenOnceAndGoesOn) {
  SignUp();
  const std::string replaced = Exchange();
  ASSERT_FALSE(replaced.empty());
  ASSERT_FALSE(Exchange().empty());  // a newer exchange for the same account replaces it
  Mark();
  Connect(replaced);
  ASSERT_TRUE(RunUntil([] { return MainController::character != nullptr; }))
      << "the hero arrives over the renewed session";
  EXPECT_EQ(MainController::character->accountId, FireAuth::id);
  EXPECT_EQ(Count("exchanging a fresh ID token once"), 1);
  ASSERT_TRUE(FireAuth::VelmoraToken);
  EXPECT_NE(*FireAuth::VelmoraToken, replaced);
  EXPECT_EQ(Count("Silent reconnection started"), 0);
}

TEST_F(SessionRefusalTest, WithoutAFreshTokenTheSessionEndsOnTheSignInScreenWithAMessage) {
  SignUp();
  const std::string replaced = Exchange();
  ASSERT_FALSE(Exchange().empty());
  services::CloudAuth::SignOut();  // no fresh ID token to be had
  Mark();
  Connect(replaced);
  ASSERT_TRUE(RunUntil([&] { return engine::SceneManager::GetActiveScene().name() == "Auth"; }));
  engine().Step(2);
  auto* auth = engine::GameObject::Find("FireAuth");
  ASSERT_NE(auth, nullptr);
  auto* fire = auth->GetComponent<FireAuth>();
  ASSERT_NE(fire, nullptr);
  ASSERT_NE(fire->status.get(), nullptr);
  EXPECT_EQ(fire->status->text, FireAuth::kSessionRefused);
  EXPECT_FALSE(FireAuth::VelmoraToken);
  // No reconnection loop: half a minute later nothing has been tried again.
  engine().Advance(30);
  RunUntil([] { return false; }, 0.3);
  EXPECT_EQ(Count("Silent reconnection started"), 0);
  EXPECT_LE(Count("Connection open!"), 1);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Auth");
}

}  // namespace
}  // namespace velmora_test
