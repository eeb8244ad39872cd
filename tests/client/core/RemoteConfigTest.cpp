/*
 * Checks how fetched remote values reach Configuration and what is kept when a fetch fails, is
 * throttled or overlaps another. A local HttpPeer plays the service, and the session must start
 * with its address before a fetch is made. Results come in while the engine runs, so the tests
 * wait for log lines and only then look at the shared static values.
 */
#include "client/core/RemoteConfig.h"

#include <atomic>

#include "HttpPeer.h"
#include "SessionFixture.h"
#include "services/RemoteValues.h"

namespace velmora_test {
namespace {

using velmora::Configuration;
using velmora::RemoteConfig;

// The count comes as the string "3" and has to end up as the number 3.
constexpr const char* kValues =
    R"({"entries":{"pass":"c2VjcmV0LXBheWxvYWQta2V5","AdsCount":"3","Other":"x"},"fetchedAt":1})";

class RemoteConfigTest : public SessionFixture {
 protected:
  // These values are static and could be left over from another test. The count of 5 differs from
  // the fetched 3, so a change can be seen.
  RemoteConfigTest() {
    Configuration::pass = "";
    Configuration::countBattleForADS = 5;
  }
  // The peer is taken by reference and belongs to the caller, who must keep it alive while the
  // session may still fetch.
  void StartWith(HttpPeer& peer) {
    engine::Settings::Set("cloudURL", peer.BaseUrl());
    Start();
  }
  bool FetchLogged(const char* line) {
    return RunUntil([&] { return Logged(line); });
  }
};

TEST_F(RemoteConfigTest, ASuccessfulFetchReplacesThePasswordAndTheAdvertCount) {
  HttpPeer peer([](const SeenRequest&) { return PeerAnswer{200, kValues}; });
  StartWith(peer);
  RemoteConfig::InitializeRemoteConfig();
  ASSERT_TRUE(FetchLogged("AdsCount: 3"));
  EXPECT_EQ(Configuration::pass, "c2VjcmV0LXBheWxvYWQta2V5");
  EXPECT_EQ(Configuration::countBattleForADS, 3);
  for (const char* line : {"Remote config start!", "Remote config ready!", "Fetching data...",
                           "Fetch completed successfully!", "Remote data loaded and ready"})
    EXPECT_TRUE(Logged(line)) << line;
  EXPECT_EQ(peer.Seen().at(0).target, "/v1/remoteConfig");
  // The payload password is a secret: it never reaches the log.
  EXPECT_EQ(ReadFile("velmora.log").find("c2VjcmV0LXBheWxvYWQta2V5"), std::string::npos);
}

TEST_F(RemoteConfigTest, FailuresAreOnlyLoggedAndKeepTheValues) {
  struct Case {
    int status;
    const char* body;
    // A 200 answer with an unreadable body also counts as an error, but no status line is expected
    // for it.
    const char* logged;  // the status line, or null for a silent stop
  };
  const Case cases[] = {
      {429, R"({"error":"throttled"})", "Fetch throttled until "},
      {503, R"({"error":"unavailable"})", "Fetch failed for unknown reason"},
      {200, "not the remote values", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // All the cases wait for the same error line, so the log mark must move on or the previous
    // case's line would end the wait at once.
    Mark();
    HttpPeer peer([&c](const SeenRequest&) { return PeerAnswer{c.status, c.body}; });
    StartWith(peer);
    RemoteConfig::FetchRemote();
    ASSERT_TRUE(FetchLogged("Fetch encountered an error."));
    // One more step lets lines that follow the error appear before their presence or absence is
    // checked.
    engine().Step(1);
    if (c.logged != nullptr) {
      EXPECT_TRUE(Logged(c.logged));
    }
    EXPECT_FALSE(Logged("Remote data loaded"));
    EXPECT_EQ(Configuration::pass, "");
    EXPECT_EQ(Configuration::countBattleForADS, 5);
    // The session ends before the peer goes out of scope, and the next case starts a new one with
    // its own peer.
    Stop();
  }
}

TEST_F(RemoteConfigTest, AThrottledFetchLeavesThePasswordEmptyUntilALaterFetchSucceeds) {
  std::atomic<int> calls{0};
  HttpPeer peer([&](const SeenRequest&) {
    // Only the first request is throttled. Any later one would get the values, so a count still at
    // 1 shows that the second fetch never reached the peer.
    return ++calls == 1 ? PeerAnswer{429, R"({"error":"throttled"})"} : PeerAnswer{200, kValues};
  });
  StartWith(peer);
  RemoteConfig::FetchRemote();
  ASSERT_TRUE(FetchLogged("Fetch throttled until "));
  // Within the throttle the service is not asked again.
  RemoteConfig::FetchRemote();
  engine().Step(1);
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(Configuration::pass, "");
  // The clock moves past the end of the throttle, and the next fetch becomes the peer's second
  // request.
  now += 61;
  RemoteConfig::FetchRemote();
  ASSERT_TRUE(FetchLogged("AdsCount: 3"));
  EXPECT_EQ(Configuration::pass, "c2VjcmV0LXBheWxvYWQta2V5");
}

TEST_F(RemoteConfigTest, AFetchThatEndsWhileALaterOneIsOnItsWayReportsPending) {
  std::atomic<int> calls{0};
  HttpPeer peer([&](const SeenRequest&) -> std::optional<PeerAnswer> {
    if (++calls == 1) return std::nullopt;  // the first fetch is held
    return PeerAnswer{200, kValues};
  });
  StartWith(peer);
  RemoteConfig::FetchRemote();
  // The first request must have arrived and be held before the second is made, or the second might
  // be counted first and be held in its place.
  ASSERT_TRUE(RunUntil([&] { return peer.HeldCount() == 1; }));
  RemoteConfig::FetchRemote();
  ASSERT_TRUE(FetchLogged("Latest Fetch call still pending."));
  // While the first request is unanswered, no values are taken, even though the peer answers the
  // second one with 200.
  EXPECT_EQ(Configuration::pass, "") << "a pending status takes no values";
  // Answering the held request ends the overlap, and only now do the values arrive.
  peer.ReleaseHeld(PeerAnswer{200, kValues});
  ASSERT_TRUE(FetchLogged("AdsCount: 3"));
  EXPECT_EQ(Configuration::countBattleForADS, 3);
}

}  // namespace
}  // namespace velmora_test
