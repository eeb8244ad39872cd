// The real-time session against the built velmora-realm on loopback.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <optional>
#include <string>

#include "GameFixture.h"
#include "PumpUntil.h"
#include "client/net/NetComponents.h"
#include "client/net/WebsoketManager.h"
#include "client/state/Configuration.h"
#include "client/state/GameState.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "protocol/Json.h"
#include "realm/server/Clock.h"
#include "realm/server/IdTokens.h"
#include "realm/testkit/HttpClient.h"
#include "realm/testkit/RealmProcess.h"
#include "realm/testkit/TempDir.h"

namespace {

using engine::GameObject;
using velmora::WebsoketManager;
using velmora::state::MainController;
using State = engine::net::WebSocket::State;

class RealmSession : public velmora_test::GameTest {
 protected:
  void RegisterComponents() override {
    engine::ui::RegisterUiComponents();
    velmora::RegisterNetComponents();
  }
  void SetUp() override {
    GameTest::SetUp();
    WebsoketManager::OutgoingMessages.clear();
    realm_.emplace(dir_.path());
    velmora::Configuration::serverWS = realm_->Field("serverWS");
    SignIn("alice");
    Open("World");
    auto& holder = GameObject::Create("ResourceManger");
    holder.SetTag("ResourceManger");
    window_ = &GameObject::Create("ReconnctWindow", &holder.transform());
    window_->SetActive(false);
    text_ = &GameObject::Create("Text", &window_->transform()).AddComponent<engine::ui::Text>();
    ws_ = &holder.AddComponent<WebsoketManager>();
    ws_->ReconnctWindow = window_;
    engine().Step(1);
  }
  void TearDown() override {
    engine_.reset();  // the socket goes before the realm
    realm_.reset();
    velmora::Configuration::serverWS = savedURL_;
    GameTest::TearDown();
  }

  // The token exchange, as the sign-in screen does it.
  void SignIn(const std::string& uid) {
    realm::Clock clock;
    const realm::IdTokens cloud(dir_.path(), clock);
    const auto answer = realm::testkit::Http(
        realm_->gamePort(), "GET",
        "/Authorization/fbverification?token=" + cloud.Issue(uid, "", "password") +
            "&language=English");
    const auto msg = velmora::DecodeAuthorization(answer.body);
    ASSERT_TRUE(msg && msg->status == velmora::Code::SUCCESS && msg->message) << answer.body;
    velmora::state::FireAuth::id = uid;
    velmora::state::FireAuth::VelmoraToken = *msg->message;
  }

  // Real I/O without running frames: virtual time stands still while the realm answers.
  bool Io(const std::function<bool()>& done) {
    return velmora_test::PumpUntil(
        [&] {
          if (ws_->websocket) ws_->websocket->Dispatch();
        },
        done);
  }
  // Runs frames for `seconds` of virtual time, letting the realm keep up in real time before each
  // next frame: a connection attempt settles, and on an open connection the answer to the last
  // ping (sent at most 5 s ago) arrives. What happens then does not depend on the machine's speed.
  void AdvanceSettled(double seconds) {
    const int frames = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i) {
      engine().RunFrame();
      Io([&] {
        if (!ws_->websocket) return true;
        const State state = ws_->websocket->GetState();
        return state != State::Connecting &&
               (state != State::Open || ws_->TimeToReconectWindow < 5.5f);
      });
    }
  }
  // Waits for the next message from the realm and applies it.
  void ApplyNext() {
    ASSERT_TRUE(Io([&] { return !ws_->IncomingMessages.empty(); }));
    engine().Step(1);
  }
  int Count(std::uint64_t since, const std::string& text) const {
    int n = 0;
    for (const auto& line : engine::log::RecentLines(since))
      if (line.text.find(text) != std::string::npos) ++n;
    return n;
  }

  std::string savedURL_ = velmora::Configuration::serverWS;
  realm::testkit::TempDir dir_;
  std::optional<realm::testkit::RealmProcess> realm_;
  WebsoketManager* ws_ = nullptr;
  GameObject* window_ = nullptr;
  engine::ui::Text* text_ = nullptr;
};

TEST_F(RealmSession, AuthOnOpenFillsTheCharacter) {
  ws_->AuthWs();
  ApplyNext();
  ASSERT_TRUE(MainController::character);
  EXPECT_EQ(MainController::character->accountId, "alice");
  EXPECT_GE(MainController::character->lvl, 1);
  // The realm answers the pings, which keeps the window away.
  AdvanceSettled(20);
  EXPECT_FALSE(window_->activeSelf());
  EXPECT_EQ(ws_->websocket->GetState(), State::Open);
}

TEST_F(RealmSession, AKilledRealmIsRetriedEveryFiveSecondsAndRejoinedWhenBack) {
  ws_->AuthWs();
  ApplyNext();
  ASSERT_TRUE(MainController::character);
  const auto port = realm_->gamePort();

  const auto mark = LogMark();
  realm_->Stop(SIGKILL);
  realm_.reset();
  ASSERT_TRUE(Io([&] { return Count(mark, "Silent reconnection started...") == 1; }));
  EXPECT_TRUE(Logged(mark, "Connection closed! Abnormal"));
  AdvanceSettled(16);
  EXPECT_TRUE(window_->activeSelf());  // 15 seconds without a message
  // Attempts began at 0, 5, 10 and 15 seconds, each finding the realm gone.
  EXPECT_EQ(Count(mark, "Silent reconnection started..."), 4);
  EXPECT_GE(Count(mark, "Silent reconnection finished: Closed"), 3);

  MainController::character = nullptr;
  realm_.emplace(dir_.path(), std::vector<std::string>{"--port", std::to_string(port)});
  const auto back = LogMark();
  AdvanceSettled(5.5);
  ASSERT_TRUE(Io([&] { return MainController::character || !ws_->IncomingMessages.empty(); }));
  engine().Step(1);
  EXPECT_EQ(Count(back, "Connection open!"), 1);  // and with it a new AUTH
  ASSERT_TRUE(MainController::character);
  EXPECT_EQ(MainController::character->accountId, "alice");
  EXPECT_FALSE(window_->activeSelf());  // the reply hid it
  const auto joined = LogMark();
  AdvanceSettled(6);
  // The attempt that got through ends the loop.
  EXPECT_TRUE(Logged(back, "Silent reconnection finished: Open"));
  EXPECT_EQ(Count(joined, "Silent reconnection started..."), 0);
}

TEST_F(RealmSession, TheRestartNoticeShowsItsTextAndQuitsAfterTenSeconds) {
  ws_->AuthWs();
  ApplyNext();
  const auto [status, output] = realm::testkit::RunRealmCommand(
      {"admin", "--data-dir", dir_.path().string(), "restart-notice"});
  ASSERT_EQ(status, 0) << output;
  ApplyNext();
  EXPECT_TRUE(window_->activeSelf());
  EXPECT_EQ(text_->text,
            "<color=#D03A39>Server rebooting in 10 seconds... </color> \n  We try to improve game "
            "for you :)");
  engine().Advance(9.9);
  EXPECT_FALSE(engine().quitRequested());
  engine().Advance(0.2);
  EXPECT_TRUE(engine().quitRequested());
}

}  // namespace
