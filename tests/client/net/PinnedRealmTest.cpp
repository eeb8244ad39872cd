// The game server over TLS (the built velmora-realm --tls): the configured certificate pin guards
// the token exchange, every server operation and the real-time socket alike, and is compared
// without regard to letter case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "GameFixture.h"
#include "PumpUntil.h"
#include "client/core/Configuration.h"
#include "client/core/FireAuth.h"
#include "client/core/MainController.h"
#include "client/inventory/InventoryController.h"
#include "client/net/APIManager.h"
#include "client/net/Json.h"
#include "client/net/WebsoketManager.h"
#include "engine/core/GameObject.h"
#include "engine/net/HttpClient.h"
#include "realm/server/Clock.h"
#include "realm/server/IdTokens.h"
#include "realm/testkit/RealmProcess.h"
#include "realm/testkit/TempDir.h"

namespace {

using engine::GameObject;
using velmora::Configuration;
using velmora::FireAuth;
using velmora::MainController;
using State = engine::net::WebSocket::State;

// Owns the routines started by Finish.
class Screen : public engine::Component {};

// The character is taken as unsigned char because tolower has undefined behaviour for negative
// values.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Each test runs its own realm process. The order matters: SetUp starts the realm and opens the
// world, the test sets certificatePin, Exchange obtains the session, and MakeHolder adds the
// components whose operations are then run.
class PinnedRealm : public velmora_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Messages and inventory are static and would carry over from an earlier test. The inventory
    // must be empty for its later presence to prove an answer.
    velmora::WebsoketManager::OutgoingMessages.clear();
    velmora::InventoryController::inventory = std::nullopt;
    realm_.emplace(dir_.path(), std::vector<std::string>{"--tls"});
    // Without TLS there would be no certificate to compare, and the tests would say nothing about
    // the pin, so SetUp stops here if either address is plain.
    ASSERT_TRUE(realm_->Field("serverURL").starts_with("https://"));
    ASSERT_TRUE(realm_->Field("serverWS").starts_with("wss://"));
    Configuration::serverURL = realm_->Field("serverURL");
    Configuration::serverWS = realm_->Field("serverWS");
    pin_ = realm_->Field("certificatePin");
    ASSERT_FALSE(pin_.empty());
    Open("World");
    screen_ = &GameObject::Create("Screen").AddComponent<Screen>();
  }
  void TearDown() override {
    engine_.reset();  // the socket goes before the realm
    realm_.reset();
    Configuration::serverURL = saved_.serverURL;
    Configuration::serverWS = saved_.serverWS;
    Configuration::certificatePin = saved_.pin;
    GameTest::TearDown();
  }

  // The token exchange over TLS, checked with the configured pin as the sign-in screen does.
  bool Exchange(const std::string& uid) {
    realm::Clock clock;
    // Works on the same folder as the realm process, so the identity token issued here is one the
    // realm can verify.
    const realm::IdTokens cloud(dir_.path(), clock);
    engine::net::HttpClient http;
    engine::net::HttpRequest request;
    request.url = Configuration::serverURL +
                  "/Authorization/fbverification?token=" + cloud.Issue(uid, "", "password") +
                  "&language=English";
    // The test must have set certificatePin by now, since the check for this request is obtained
    // here.
    request.certificateCheck = Configuration::CertificatePinCheck();
    std::optional<engine::net::HttpResponse> answer;
    http.Send(std::move(request), [&](engine::net::HttpResponse r) { answer = std::move(r); });
    // This client belongs to the function and not to the engine, so its own Pump has to be called
    // until the answer arrives.
    if (!velmora_test::PumpUntil([&] { http.Pump(); }, [&] { return answer.has_value(); }))
      return false;
    if (!answer->Ok()) return false;
    const auto msg = velmora::DecodeAuthorization(answer->body);
    // The HTTP status alone is not enough: the decoded message must report SUCCESS and carry a
    // session token. FireAuth is written only after that, so a failed exchange leaves the old
    // session values in place.
    if (!msg || msg->status != velmora::Code::SUCCESS || !msg->message) return false;
    FireAuth::id = uid;
    FireAuth::VelmoraToken = *msg->message;
    return true;
  }

  // The network holder with both components, as the game makes it.
  void MakeHolder() {
    auto& holder = GameObject::Create("ResourceManger");
    holder.SetTag("ResourceManger");
    api_ = &holder.AddComponent<velmora::APIManager>();
    ws_ = &holder.AddComponent<velmora::WebsoketManager>();
    // Gives the new components one frame before a test uses them.
    engine().Step(1);
  }

  // Reports only that the routine ended. The second test relies on this, as its refused operation
  // must end as well.
  bool Finish(engine::Routine routine) {
    const engine::Coroutine handle = screen_->StartCoroutine(std::move(routine));
    return velmora_test::PumpUntil([&] { engine().RunFrame(); }, [&] { return handle.isDone(); });
  }

  // The initialisers run when the fixture is constructed, before SetUp overwrites these settings,
  // so TearDown can put the original values back.
  struct Saved {
    std::string serverURL = Configuration::serverURL;
    std::string serverWS = Configuration::serverWS;
    std::string pin = Configuration::certificatePin;
  } saved_;
  // Declared before the realm process that works in it, so the folder outlives the process.
  realm::testkit::TempDir dir_;
  std::optional<realm::testkit::RealmProcess> realm_;
  std::string pin_;
  Screen* screen_ = nullptr;
  velmora::APIManager* api_ = nullptr;
  velmora::WebsoketManager* ws_ = nullptr;
};

TEST_F(PinnedRealm, ALowerCasePinCarriesTheExchangeTheOperationsAndTheSocket) {
  Configuration::certificatePin = Lower(pin_);
  // A pin made only of digits would be unchanged by Lower, and the test would then prove nothing
  // about letter case.
  ASSERT_NE(Configuration::certificatePin, pin_) << "the realm's pin has letters to lower";
  ASSERT_TRUE(Exchange("alice"));
  MakeHolder();

  ASSERT_TRUE(Finish(api_->GetInventory()));
  EXPECT_TRUE(velmora::InventoryController::inventory) << "the operation over TLS was answered";

  ws_->AuthWs();
  // Frames must keep running for the socket to make progress. The wait is for the character and
  // not just for an open connection, which shows that the sign-in over the socket was answered.
  ASSERT_TRUE(velmora_test::PumpUntil([&] { engine().RunFrame(); },
                                      [&] { return MainController::character != nullptr; }));
  EXPECT_EQ(MainController::character->accountId, "alice");
  EXPECT_EQ(ws_->websocket->GetState(), State::Open);
}

TEST_F(PinnedRealm, AnOperationToAServerWhoseKeyDoesNotMatchThePinEndsWithoutItsAnswer) {
  Configuration::certificatePin = pin_;
  // The exchange runs with the correct pin, so a valid session exists and the later refusal can
  // only be due to the changed pin.
  ASSERT_TRUE(Exchange("alice"));
  MakeHolder();
  std::string wrong = pin_;
  // Changes one character and keeps the length: a final 0 becomes 1, and any other ending becomes
  // 0, so the result always differs from the real pin.
  wrong.back() = wrong.back() == '0' ? '1' : '0';
  Configuration::certificatePin = wrong;

  // Marked just before the operation, so the refusal found below was logged by it and not by the
  // exchange.
  const auto mark = LogMark();
  bool answered = false;
  ASSERT_TRUE(Finish(api_->isInventoryFull([&](bool) { answered = true; })));
  EXPECT_FALSE(answered);
  // A missing callback could have other causes, such as a lost connection. The logged reason ties
  // it to the certificate check.
  EXPECT_TRUE(Logged(mark, "refused by the certificate check"));
}

}  // namespace
