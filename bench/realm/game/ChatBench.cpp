// The chat's fan-out: 2 000 signed-in sessions, and 100 general messages a second through the real
// operation, sent by the sessions' players in turn (each stays inside the chat's rate limit);
// every message reaches every session. Measured: the delay from sending a message to its push
// arriving at each session (p50, p99, max) and the CPU of the realm's event thread. The sessions
// read asynchronously on a few threads (a blocking client per session would need 2 000 threads).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchRealm.h"
#include "KeepAliveHttp.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

using velmora_bench::KeepAliveHttp;

std::int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One listening session: reads pushes asynchronously and notes each chat line's delay (the line
// carries its send time in microseconds).
struct Listener {
  explicit Listener(asio::io_context& ioc) : ws(ioc) {}
  websocket::stream<tcp::socket> ws;
  beast::flat_buffer buffer;
  std::vector<double>* delays = nullptr;
  std::mutex* lock = nullptr;
  std::atomic<long>* received = nullptr;

  void ReadNext() {
    ws.async_read(buffer, [this](beast::error_code ec, std::size_t) {
      if (ec) return;
      const std::string text = beast::buffers_to_string(buffer.data());
      buffer.consume(buffer.size());
      if (const auto at = text.find("\"message\":\"t"); at != std::string::npos) {
        const double ms = (NowMicros() - std::stoll(text.substr(at + 12))) / 1000.0;
        std::lock_guard g(*lock);
        delays->push_back(ms);
        ++*received;
      }
      ReadNext();
    });
  }
};

void BM_ChatFanOut(benchmark::State& state) {
  const int sessions = static_cast<int>(state.range(0));
  const int perSecond = static_cast<int>(state.range(1));
  const int seconds = static_cast<int>(state.range(2));
  for (auto _ : state) {
    realm::bench::BenchRealm realm;
    const std::uint16_t port = realm.server.port();
    asio::io_context ioc;
    std::vector<std::unique_ptr<Listener>> listeners;
    std::vector<std::pair<std::string, std::string>> senders;  // account, token
    std::vector<double> delays;
    delays.reserve(static_cast<std::size_t>(sessions) * perSecond * seconds);
    std::mutex lock;
    std::atomic<long> received{0};
    {
      KeepAliveHttp http(port);
      for (int i = 0; i < sessions; ++i) {
        const std::string id = "c" + std::to_string(i);
        const std::string token =
            velmora_bench::ExchangeIdToken(http, realm.idTokens.Issue(id, "", "password"));
        auto l = std::make_unique<Listener>(ioc);
        l->ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), port});
        l->ws.handshake("127.0.0.1", "/test");
        l->ws.write(asio::buffer(velmora_bench::AuthMessage(id, token)));
        beast::flat_buffer b;
        l->ws.read(b);  // the hero
        l->delays = &delays;
        l->lock = &lock;
        l->received = &received;
        l->ReadNext();
        listeners.push_back(std::move(l));
        senders.emplace_back(id, token);
      }
    }
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) readers.emplace_back([&ioc] { ioc.run(); });

    const double cpu0 = realm.LoopCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    {
      KeepAliveHttp http(port);
      const auto gap = std::chrono::microseconds(1'000'000 / perSecond);
      auto next = t0;
      // Round robin over every session: a sender stays well inside the chat's rate limit.
      for (int n = 0; n < perSecond * seconds; ++n) {
        const auto& [id, token] = senders[static_cast<std::size_t>(n) % senders.size()];
        std::this_thread::sleep_until(next);
        next += gap;
        http.Post("/chat/sendMessage?token=" + token + "&accountId=" + id,
                  R"({"message":"t)" + std::to_string(NowMicros()) +
                      R"(","chatType":"GENERAL","characterTo":"ALL"})");
      }
    }
    const double sending =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const long expected = static_cast<long>(sessions) * perSecond * seconds;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (received < expected && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = realm.LoopCpuSeconds() - cpu0;
    for (auto& l : listeners) {
      beast::error_code ec;
      l->ws.next_layer().shutdown(tcp::socket::shutdown_both, ec);
    }
    ioc.stop();
    for (auto& t : readers) t.join();
    std::lock_guard g(lock);
    std::sort(delays.begin(), delays.end());
    const auto at = [&delays](double q) {
      return delays.empty()
                 ? 0.0
                 : delays[std::min(delays.size() - 1, static_cast<std::size_t>(q * delays.size()))];
    };
    state.counters["delivered_pct"] =
        100.0 * static_cast<double>(received) / static_cast<double>(expected);
    // Below the asked rate when the realm answers a send more slowly than the gap between sends.
    state.counters["messages_per_s"] = static_cast<double>(perSecond) * seconds / sending;
    state.counters["pushes_per_s"] = static_cast<double>(received) / wall;
    state.counters["realm_cpu_pct_of_a_core"] = 100.0 * cpu / wall;
    state.counters["delivery_p50_ms"] = at(0.50);
    state.counters["delivery_p99_ms"] = at(0.99);
    state.counters["delivery_max_ms"] = delays.empty() ? 0.0 : delays.back();
  }
}
BENCHMARK(BM_ChatFanOut)
    ->Args({2000, 100, 10})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
