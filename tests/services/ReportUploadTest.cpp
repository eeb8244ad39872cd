// Crash-log and analytics entries reach the cloud's ingestion endpoints once each, in order,
// across runs and failed uploads.
#include "services/ReportUpload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "HttpPeer.h"
#include "TempFolder.h"
#include "engine/core/Engine.h"
#include "engine/log/CrashLog.h"
#include "engine/log/Log.h"
#include "engine/storage/Settings.h"
#include "services/ServiceHost.h"

namespace velmora_test {
namespace {

class ReportUploadTest : public ::testing::Test {
 protected:
  ReportUploadTest()
      : peer([this](const SeenRequest&) {
          return PeerAnswer{status.load(), R"({"stored":1})"};
        }) {
    engine::Settings::Clear();
    engine::Settings::Set("dataDir", dir.path().string());
    engine::Settings::Set("cloudURL", peer.BaseUrl());
    engine::log::Init(dir.path());
    Start();
  }
  ~ReportUploadTest() override {
    host.reset();
    engine.reset();
    engine::log::Shutdown();
    engine::Settings::Clear();
  }
  void Start() {
    host.reset();
    engine.reset();
    engine = std::make_unique<engine::Engine>();
    host = std::make_unique<services::ServiceHost>(*engine);
  }
  // Runs frames until the peer has seen n requests and their answers are in. Answers take real
  // time; frames are spaced out while waiting so that the frame clock does not run on to the
  // next round before the answer is in.
  bool Seen(std::size_t n) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (peer.SeenCount() < n || services::ReportUpload::Uploading()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine->RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    engine->Step(2);
    return true;
  }

  TempFolder dir;
  std::atomic<int> status{200};
  HttpPeer peer;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<services::ServiceHost> host;
};

TEST_F(ReportUploadTest, EntriesGoUpOnceEachEveryThirtySecondsAndAfterAFailedRound) {
  engine::Analytics::LogEvent("rate_5");
  engine::CrashLog::Log("MainController: something failed");
  engine->Advance(29);
  EXPECT_EQ(peer.SeenCount(), 0u) << "not before the round";
  engine->Advance(2);
  ASSERT_TRUE(Seen(2));
  const auto seen = peer.Seen();
  const SeenRequest& crash = seen[0].target == "/v1/crashlog" ? seen[0] : seen[1];
  const SeenRequest& analytics = seen[0].target == "/v1/analytics" ? seen[0] : seen[1];
  EXPECT_NE(crash.body.find("MainController: something failed"), std::string::npos) << crash.body;
  EXPECT_EQ(analytics.body.front(), '[');
  EXPECT_NE(analytics.body.find(R"("name":"rate_5")"), std::string::npos) << analytics.body;

  // Nothing new: nothing sent. A refused upload is sent again at the next round.
  engine->Advance(31);
  EXPECT_EQ(peer.SeenCount(), 2u);
  status = 503;
  engine::Analytics::LogEvent("rate_4");
  engine->Advance(31);
  ASSERT_TRUE(Seen(3));
  status = 200;
  engine->Advance(31);
  ASSERT_TRUE(Seen(4));
  EXPECT_EQ(peer.Seen()[3].body, peer.Seen()[2].body);
  EXPECT_EQ(peer.Seen()[3].body.find("rate_5"), std::string::npos);

  // A new start sends only what came after.
  engine::Analytics::LogEvent("rate_3");
  Start();
  services::ReportUpload::Flush();
  ASSERT_TRUE(Seen(5));
  EXPECT_NE(peer.Seen()[4].body.find("rate_3"), std::string::npos);
  EXPECT_EQ(peer.Seen()[4].body.find("rate_4"), std::string::npos);
}

}  // namespace
}  // namespace velmora_test
