// 1 000 server operations in flight at once against a loopback peer, each a routine on a screen
// component awaiting its answer: what one frame costs while they all wait (the HTTP pump and the
// routine phase), and how fast a burst of 1 000 is answered and called back frame by frame.
// Every operation logs its address and answer as it does in the game; run with standard error
// sent to /dev/null to leave the console out of the figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "HttpPeer.h"
#include "PumpUntil.h"
#include "client/core/Configuration.h"
#include "client/core/FireAuth.h"
#include "client/net/APIManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/net/HttpClient.h"

namespace {

using velmora_test::HttpPeer;
using velmora_test::PeerAnswer;
using velmora_test::SeenRequest;

constexpr int kInFlight = 1000;
// The client keeps at most this many connections to the server; the other requests wait in it.
const std::size_t kOnTheWire = static_cast<std::size_t>(
    std::min<long>(kInFlight, engine::net::HttpClientOptions{}.maxConnectionsPerHost));

class Screen : public engine::Component {};

struct Client {
  explicit Client(const std::string& baseUrl) {
    velmora::Configuration::serverURL = baseUrl;
    velmora::FireAuth::VelmoraToken = "bench-token";
    velmora::FireAuth::id = "bench-account";
    engine = std::make_unique<engine::Engine>();
    api = &engine::GameObject::Create("ResourceManager").AddComponent<velmora::APIManager>();
    screen = &engine::GameObject::Create("Screen").AddComponent<Screen>();
  }

  void StartBurst(int& answered) {
    for (int i = 0; i < kInFlight; ++i) {
      screen->StartCoroutine(api->GetAllItem(
          [&answered](velmora::List<velmora::Ptr<velmora::Item>>) { ++answered; }, i));
    }
  }

  std::unique_ptr<engine::Engine> engine;
  velmora::APIManager* api = nullptr;
  Screen* screen = nullptr;
};

// One frame with 1 000 operations sent and waiting for their answers.
void BM_FrameWithThousandOperationsWaiting(benchmark::State& state) {
  // Holds every request until the measure is over, then answers the rest at once.
  std::atomic<bool> answering{false};
  HttpPeer peer([&answering](const SeenRequest&) -> std::optional<PeerAnswer> {
    if (answering) return PeerAnswer{200, "[]"};
    return std::nullopt;
  });
  Client client(peer.BaseUrl());
  int answered = 0;
  client.StartBurst(answered);
  if (!velmora_test::PumpUntil([&] { client.engine->RunFrame(); },
                               [&] { return peer.HeldCount() == kOnTheWire; },
                               std::chrono::seconds(60))) {
    state.SkipWithError("the peer did not receive every request");
    return;
  }
  for (auto _ : state) client.engine->RunFrame();
  state.counters["in_flight"] = static_cast<double>(client.api->http().Pending());
  answering = true;
  peer.ReleaseHeld({200, "[]"});
  velmora_test::PumpUntil([&] { client.engine->RunFrame(); }, [&] { return answered == kInFlight; },
                          std::chrono::seconds(60));
}
BENCHMARK(BM_FrameWithThousandOperationsWaiting)->Unit(benchmark::kMicrosecond);

// 1 000 operations started in one frame, frames run until every callback has been called.
void BM_ThousandOperationsAnswered(benchmark::State& state) {
  HttpPeer peer([](const SeenRequest&) { return PeerAnswer{200, R"([{"id":1,"name":"Axe"}])"}; });
  Client client(peer.BaseUrl());
  double frames = 0;
  double frameSeconds = 0;
  double longestFrame = 0;
  for (auto _ : state) {
    int answered = 0;
    client.StartBurst(answered);
    while (answered < kInFlight) {
      const auto start = std::chrono::steady_clock::now();
      client.engine->RunFrame();
      const double spent =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      frameSeconds += spent;
      longestFrame = std::max(longestFrame, spent);
      ++frames;
      if (client.api->http().Pending() == 0 && answered < kInFlight) {
        state.SkipWithError("an operation ended without its callback");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kInFlight);
  state.counters["frames_per_burst"] = frames / static_cast<double>(state.iterations());
  state.counters["us_per_frame"] = frames > 0 ? frameSeconds / frames * 1e6 : 0;
  // The frame that cost most while the answers came in (the callbacks have a budget of 2 ms).
  state.counters["longest_frame_ms"] = longestFrame * 1e3;
}
BENCHMARK(BM_ThousandOperationsAnswered)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
