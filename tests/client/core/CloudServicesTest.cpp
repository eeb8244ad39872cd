// The game's cloud services against the built realm (push messages over the emulator's push
// channel, the verification mail) and against a peer that answers with hostile JSON.
#include <string>
#include <vector>

#include "HttpPeer.h"
#include "SessionFixture.h"
#include "realm/testkit/HttpClient.h"
#include "realm/testkit/RealmProcess.h"
#include "services/CloudAuth.h"
#include "services/Messaging.h"

namespace {

using velmora_test::SessionFixture;

// Both suites use SessionFixture unchanged. Their separate names keep the tests that run a realm
// process apart from the one whose answers come from an HttpPeer.
class PushMessagesTest : public SessionFixture {};
class CloudAnswersTest : public SessionFixture {};

TEST_F(CloudAnswersTest, ADeeplyNestedAnswerFailsTheOperationWithALogLine) {
  // The body is 150 * 1024 = 153,600 opening brackets and nothing else, so each byte read would go
  // one level deeper. The error expected below names a limit of 256 levels, which is passed near
  // the very start of the body.
  velmora_test::HttpPeer peer([](const velmora_test::SeenRequest&) {
    return velmora_test::PeerAnswer{200, std::string(150 * 1024, '[')};
  });
  // Each test here sets the address before Start(), so the session begins with it already in
  // place.
  engine::Settings::Set("cloudURL", peer.BaseUrl());
  Start();
  // An empty optional means no answer yet, which keeps waiting apart from a task that came back
  // faulted.
  std::optional<services::Task<services::CloudUser>> signIn;
  services::CloudAuth::SignInWithGameServicesCode("gs:ana",
                                                  [&](const auto& task) { signIn = task; });
  ASSERT_TRUE(RunUntil([&] { return signIn.has_value(); }));
  EXPECT_TRUE(signIn->IsFaulted());
  EXPECT_NE(signIn->error.find("nesting deeper than 256 levels"), std::string::npos)
      << signIn->error;
  EXPECT_TRUE(
      Logged("The cloud service's answer to /v1/accounts/signInWithGameServices was not read"));
  // A failed sign-in must leave no current user behind.
  EXPECT_FALSE(services::CloudAuth::CurrentUser());
}

TEST_F(PushMessagesTest, AMessageSentToTheAccountReachesTheListenerOnceEach) {
  realm::testkit::RealmProcess realm(dir.path() / "realm");
  engine::Settings::Set("cloudURL", realm.Field("cloudURL"));
  Start();
  std::string uid;
  services::CloudAuth::SignInWithGameServicesCode("gs:courier", [&](const auto& task) {
    // A failed sign-in leaves uid empty, so the wait below fails instead of a push going out for
    // no account.
    if (task.IsCompleted()) uid = task.result.uid;
  });
  ASSERT_TRUE(RunUntil([&] { return !uid.empty(); }));

  std::string token;
  std::vector<services::PushMessage> received;
  services::Messaging::Subscribe([&](const std::string& t) { token = t; },
                                 [&](const services::PushMessage& m) { received.push_back(m); });
  // The token's value is not used. Its arrival only shows that the subscription has been answered,
  // and no push is sent before that.
  ASSERT_TRUE(RunUntil([&] { return !token.empty(); }));

  // The key lies in the realm's data directory. getline drops the line end, which must not get
  // into the request header.
  std::ifstream keyFile(dir.path() / "realm" / "admin.key");
  std::string key;
  std::getline(keyFile, key);
  // The uid and data are spliced into the JSON as they are, so callers pass plain text without
  // quotes or backslashes.
  const auto send = [&](const std::string& data) {
    return realm::testkit::Http(
        realm.cloudPort(), "POST", "/realm-admin/push",
        R"({"uid":")" + uid + R"(","from":"Velmora","data":")" + data + "\"}",
        {"X-Admin-Key: " + key});
  };
  ASSERT_EQ(send("A chest awaits").status, 200);
  ASSERT_TRUE(RunUntil([&] { return received.size() == 1; }));
  EXPECT_EQ(received[0].from, "Velmora");
  EXPECT_EQ(received[0].data, "A chest awaits");

  ASSERT_EQ(send("The arena opens").status, 200);
  ASSERT_TRUE(RunUntil([&] { return received.size() == 2; }));
  EXPECT_EQ(received[1].data, "The arena opens");
  // Sixty more steps give a repeated delivery time to show up. Without them the count would be
  // checked at the very moment the second message came.
  engine().Step(60);
  EXPECT_EQ(received.size(), 2u) << "a message arrives once";
}

TEST_F(PushMessagesTest, EmailVerificationMailIsSentWhenAsked) {
  realm::testkit::RealmProcess realm(dir.path() / "realm");
  engine::Settings::Set("cloudURL", realm.Field("cloudURL"));
  Start();
  bool created = false;
  services::CloudAuth::CreateUserWithEmailAndPassword(
      "scribe@velmora.test", "long-secret",
      [&](const auto& task) { created = task.IsCompleted(); });
  ASSERT_TRUE(RunUntil([&] { return created; }));
  // Each request sends one mail: the player may ask again when the first went astray.
  for (int round = 1; round <= 2; ++round) {
    // Declared inside the loop, so that the second round waits for its own answer and not for the
    // first one's.
    std::optional<bool> sent;
    services::CloudAuth::SendEmailVerification(
        [&](const services::Task<bool>& task) { sent = task.IsCompleted(); });
    ASSERT_TRUE(RunUntil([&] { return sent.has_value(); }));
    EXPECT_TRUE(*sent);
  }
  auto [status, outbox] = realm::testkit::RunRealmCommand(
      {"admin", "--data-dir", (dir.path() / "realm").string(), "outbox"});
  EXPECT_EQ(status, 0);
  EXPECT_NE(outbox.find("to scribe@velmora.test  (verify-email)"), std::string::npos) << outbox;
  // Two requests give exactly two mails, so creating the account adds none of its own.
  EXPECT_NE(outbox.find("2 mail(s)"), std::string::npos) << outbox;
}

}  // namespace
