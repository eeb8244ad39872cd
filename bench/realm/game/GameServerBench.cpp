// Token exchanges and inventory reads per second against the real game module behind the real
// HTTP server on a loopback port, one keep-alive client connection.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchRealm.h"
#include "KeepAliveHttp.h"

namespace {

using velmora_bench::KeepAliveHttp;

std::string Exchange(KeepAliveHttp& c, const std::string& token) {
  return velmora_bench::ExchangeIdToken(c, token, "&language=English");
}

void BM_FirstExchangeCreatesAHero(benchmark::State& state) {
  realm::bench::BenchRealm realm;
  KeepAliveHttp client(realm.server.port());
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
  KeepAliveHttp client(realm.server.port());
  const auto token = realm.idTokens.Issue("alice", "", "password");
  for (auto _ : state) Exchange(client, token);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RepeatExchange)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_InventoryRead(benchmark::State& state) {
  realm::bench::BenchRealm realm;
  KeepAliveHttp client(realm.server.port());
  const std::string target =
      "/invent/getInvent?token=" + Exchange(client, realm.idTokens.Issue("alice", "", "password")) +
      "&accountId=alice";
  for (auto _ : state) benchmark::DoNotOptimize(client.Get(target));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InventoryRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
