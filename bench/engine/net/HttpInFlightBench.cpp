// 1 000 HTTP requests in flight at once against a loopback peer: what one frame's Pump() costs
// while they wait, and how fast a burst of 1 000 is answered when the client is pumped back to
// back.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>

#include "HttpPeer.h"
#include "PumpUntil.h"
#include "engine/net/HttpClient.h"

namespace {

using engine::net::HttpClient;
using engine::net::HttpResponse;
using velmora_test::HttpPeer;
using velmora_test::PeerAnswer;
using velmora_test::SeenRequest;

constexpr int kInFlight = 1000;

void SendBurst(HttpClient& client, const std::string& base, const std::string& path, int& done) {
  for (int i = 0; i < kInFlight; ++i) {
    client.Send({.url = base + path + std::to_string(i)}, [&done](HttpResponse r) {
      if (r.Ok()) ++done;
    });
  }
}

// One frame's pump with 1 000 requests sent and waiting for their answers, every one of them on
// the wire (the connection limit raised to let them all go at once).
void BM_PumpWithThousandWaiting(benchmark::State& state) {
  HttpPeer peer([](const SeenRequest&) -> std::optional<PeerAnswer> { return std::nullopt; });
  HttpClient client({.maxConnectionsPerHost = kInFlight});
  int done = 0;
  SendBurst(client, peer.BaseUrl(), "/hold/", done);
  if (!velmora_test::PumpUntil([&] { client.Pump(); },
                               [&] { return peer.HeldCount() == kInFlight; },
                               std::chrono::seconds(60))) {
    state.SkipWithError("the peer did not receive every request");
    return;
  }
  for (auto _ : state) client.Pump();
  state.counters["in_flight"] = static_cast<double>(client.Pending());
  peer.ReleaseHeld({200, "ok"});
  velmora_test::PumpUntil([&] { client.Pump(); }, [&] { return client.Pending() == 0; },
                          std::chrono::seconds(60));
}
BENCHMARK(BM_PumpWithThousandWaiting)->Unit(benchmark::kMicrosecond);

// 1 000 requests sent in one frame, pumped until all are answered.
void BM_ThousandRequestsAnswered(benchmark::State& state) {
  HttpPeer peer([](const SeenRequest& r) { return PeerAnswer{200, r.target}; });
  HttpClient client;
  double pumps = 0;
  double pumpSeconds = 0;
  for (auto _ : state) {
    int done = 0;
    SendBurst(client, peer.BaseUrl(), "/n/", done);
    while (client.Pending() > 0) {
      const auto start = std::chrono::steady_clock::now();
      client.Pump();
      pumpSeconds +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ++pumps;
    }
    if (done != kInFlight) state.SkipWithError("not every request was answered");
  }
  state.SetItemsProcessed(state.iterations() * kInFlight);
  state.counters["pumps_per_burst"] = pumps / static_cast<double>(state.iterations());
  state.counters["us_per_pump"] = pumps > 0 ? pumpSeconds / pumps * 1e6 : 0;
}
BENCHMARK(BM_ThousandRequestsAnswered)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
