// What the network costs one frame of the game: the HTTP pump with many requests waiting for their
// answers, plus the real-time socket's dispatch while the server pushes 50 messages a second, each
// logged as the game logs it (to the log file and the console; run with standard error sent to
// /dev/null to leave the terminal out of the figures). Frames are paced at 60 per second; the
// figure is the 95th percentile of the time spent in the pumps, next to its target of 0.3 ms, and
// the cost with 1 000 requests waiting over the cost with 10 (target: at most 2).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HttpPeer.h"
#include "PumpUntil.h"
#include "WsPeer.h"
#include "engine/log/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebSocket.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::net::HttpClient;
using engine::net::HttpResponse;
using engine::net::WebSocket;
using velmora_test::HttpPeer;
using velmora_test::PeerAnswer;
using velmora_test::SeenRequest;
using velmora_test::WsPeer;

constexpr double kTargetP95Ms = 0.3;
constexpr int kFrames = 240;  // four seconds at 60 frames per second
constexpr auto kFrame = std::chrono::microseconds(16667);
constexpr auto kPushEvery = std::chrono::milliseconds(20);

// A battle push of the size the game receives: the state of both sides and the last turn.
std::string BattlePush(int n) {
  std::string units;
  for (int i = 0; i < 12; ++i) {
    if (i > 0) units += ',';
    units += R"({"id":)" + std::to_string(i) + R"(,"name":"Unit )" + std::to_string(i) +
             R"(","hp":)" + std::to_string(900 - n % 300) +
             R"(,"maxHp":900,"mana":120,"effects":[{"name":"Burning","turns":2}],"x":3,"y":4})";
  }
  return R"({"command":"BATTLE_TURN","code":"SUCCESS","turn":)" + std::to_string(n) +
         R"(,"units":[)" + units + "]}";
}

struct LogFolder {
  LogFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-pump-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    engine::log::Init(path);
  }
  ~LogFolder() {
    engine::log::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

// Pumps `frames` paced frames and returns the time each spent in the two pumps, in milliseconds.
std::vector<double> PacedFrames(HttpClient& http, WebSocket& socket, int frames) {
  std::vector<double> costs;
  costs.reserve(static_cast<std::size_t>(frames));
  auto next = Clock::now();
  for (int i = 0; i < frames; ++i) {
    const auto start = Clock::now();
    http.Pump();
    socket.Dispatch();
    costs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    next += kFrame;
    std::this_thread::sleep_until(next);
  }
  return costs;
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
  return values[index];
}

double MeasureP95(benchmark::State& state, int inFlight, long connectionsPerHost) {
  LogFolder logs;
  // Holds every request until the measure is over, then answers the rest at once.
  std::atomic<bool> answering{false};
  HttpPeer peer([&answering](const SeenRequest&) -> std::optional<PeerAnswer> {
    if (answering) return PeerAnswer{200, "ok"};
    return std::nullopt;
  });
  HttpClient http({.maxConnectionsPerHost = connectionsPerHost});
  for (int i = 0; i < inFlight; ++i) {
    http.Send({.url = peer.BaseUrl() + "/hold/" + std::to_string(i)}, [](HttpResponse) {});
  }
  WsPeer server;
  WebSocket socket(server.Url());
  int received = 0;
  socket.OnMessage = [&received](const std::string& text) {
    engine::log::Info("{}", text);
    ++received;
  };
  socket.Connect();
  // The socket open and the requests out: as many as the client lets go at once, which is all of
  // them without a connection limit. Settled once the peer has seen no new one for half a second.
  if (!velmora_test::PumpUntil(
          [&] {
            http.Pump();
            socket.Dispatch();
          },
          [&] { return socket.GetState() == WebSocket::State::Open && peer.HeldCount() > 0; },
          std::chrono::seconds(60))) {
    state.SkipWithError("the peers were not reached");
    return 0;
  }
  for (std::size_t held = 0; held != peer.HeldCount();) {
    held = peer.HeldCount();
    PacedFrames(http, socket, 30);
  }

  std::atomic<bool> pushing{true};
  std::thread pusher([&] {
    auto next = Clock::now();
    for (int n = 0; pushing; ++n) {
      server.SendText(BattlePush(n));
      next += kPushEvery;
      std::this_thread::sleep_until(next);
    }
  });
  const std::vector<double> costs = PacedFrames(http, socket, kFrames);
  const auto onTheWire = static_cast<double>(peer.HeldCount());
  pushing = false;
  pusher.join();
  answering = true;
  peer.ReleaseHeld({200, "ok"});
  velmora_test::PumpUntil([&] { http.Pump(); }, [&] { return http.Pending() == 0; },
                          std::chrono::seconds(60));
  state.counters["in_flight"] = inFlight;
  state.counters["on_the_wire"] = onTheWire;
  state.counters["messages"] = received;
  state.counters["mean_ms"] = [&] {
    double sum = 0;
    for (double c : costs) sum += c;
    return sum / static_cast<double>(costs.size());
  }();
  return Percentile(costs, 0.95);
}

// Arguments: requests in flight, connections allowed per host (the client's default is 8; with
// 1 000 every request is on the wire at once).
void BM_NetworkPumpPerFrame(benchmark::State& state) {
  const int inFlight = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const double p95 = MeasureP95(state, inFlight, static_cast<long>(state.range(1)));
    state.counters["p95_ms"] = p95;
    state.counters["p95_over_target"] = p95 / kTargetP95Ms;
  }
}
BENCHMARK(BM_NetworkPumpPerFrame)
    ->Args({10, 8})
    ->Args({1000, 8})
    ->Args({1000, 1000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Both loads in one run, so the ratio of their costs is measured under the same conditions.
void BM_NetworkPumpScaling(benchmark::State& state) {
  const auto connections = static_cast<long>(state.range(0));
  for (auto _ : state) {
    const double few = MeasureP95(state, 10, connections);
    const double many = MeasureP95(state, 1000, connections);
    state.counters["p95_10_ms"] = few;
    state.counters["p95_1000_ms"] = many;
    state.counters["cost_1000_over_10"] = few > 0 ? many / few : 0;
    state.counters["ratio_over_target"] = few > 0 ? many / few / 2.0 : 0;
  }
}
BENCHMARK(BM_NetworkPumpScaling)->Arg(8)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
