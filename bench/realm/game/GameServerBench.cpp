// Token exchanges and inventory reads per second against the real game module behind the real
// HTTP server on a loopback port, one keep-alive client connection.
#include <benchmark/benchmark.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <thread>

#include "BenchRealm.h"
#include "protocol/Json.h"
#include "realm/game/GameModule.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

class Client {
 public:
  explicit Client(std::uint16_t port) : socket_(ioc_) {
    socket_.connect({asio::ip::make_address("127.0.0.1"), port});
  }
  std::string Get(const std::string& target) {
    http::request<http::empty_body> req{http::verb::get, target, 11};
    req.set(http::field::host, "127.0.0.1");
    http::write(socket_, req);
    http::response<http::string_body> res;
    http::read(socket_, buffer_, res);
    if (res.result_int() != 200) throw std::runtime_error("answer " + res.body());
    return res.body();
  }

 private:
  asio::io_context ioc_;
  tcp::socket socket_;
  beast::flat_buffer buffer_;
};

std::string Exchange(Client& c, const std::string& token) {
  const auto msg = velmora::DecodeAuthorization(
      c.Get("/Authorization/fbverification?token=" + token + "&language=English"));
  if (!msg || !msg->message) throw std::runtime_error("exchange refused");
  return *msg->message;
}

void BM_FirstExchangeCreatesAHero(benchmark::State& state) {
  realm::bench::BenchRealm realm;
  Client client(realm.server.port());
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();  // signing the ID token is the cloud's work, not the game server's
    const auto token = realm.idTokens.Issue("hero" + std::to_string(n++), "", "password");
    state.ResumeTiming();
    Exchange(client, token);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FirstExchangeCreatesAHero)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RepeatExchange(benchmark::State& state) {
  realm::bench::BenchRealm realm;
  Client client(realm.server.port());
  const auto token = realm.idTokens.Issue("alice", "", "password");
  for (auto _ : state) Exchange(client, token);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RepeatExchange)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_InventoryRead(benchmark::State& state) {
  realm::bench::BenchRealm realm;
  Client client(realm.server.port());
  const std::string target =
      "/invent/getInvent?token=" + Exchange(client, realm.idTokens.Issue("alice", "", "password")) +
      "&accountId=alice";
  for (auto _ : state) benchmark::DoNotOptimize(client.Get(target));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InventoryRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
