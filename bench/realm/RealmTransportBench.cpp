// Throughput of the realm's transport: keep-alive HTTP requests per second through the cloud
// module's remote-value route, and many concurrent WebSocket sessions answering pings, all
// served by the realm's one event thread.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <vector>

#include "realm/cloud/CloudModule.h"
#include "realm/testkit/HttpClient.h"
#include "realm/testkit/InProcessRealm.h"
#include "realm/testkit/WsClient.h"

namespace {

using realm::testkit::InProcessRealm;

// Each WebSocket session holds two descriptors in this process.
void RaiseDescriptorLimit() {
  rlimit limit{};
  // A process may raise its soft limit up to the hard one without privileges. With 2000 sessions
  // about 4000 descriptors are needed, more than a common soft limit of 1024.
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

struct Realm {
  Realm() {
    cloud = std::make_shared<realm::cloud::CloudModule>(realm.cloud());
    realm.Keep(cloud);
    // The handler ignores the message text and sends the same fixed answer for each one, so
    // parsing stays out of the figure. It captures this, so a Realm must stay at one address.
    realm.game().router.AddSocket(
        "/test", realm::SocketHandler{{},
                                      [this](realm::SessionId id, const std::string&) {
                                        realm.game().sockets.Send(
                                            id, R"({"command":"PING","code":"SUCCESS"})");
                                      },
                                      {}});
    realm.Start();
  }
  InProcessRealm realm;
  std::shared_ptr<realm::cloud::CloudModule> cloud;
};

Realm& Shared() {
  // Built on the first call and kept until exit. Initialization of a local static is thread-safe,
  // so benchmark threads arriving together share one realm.
  static Realm r;
  return r;
}

void BM_HttpRequestsKeepAlive(benchmark::State& state) {
  auto port = Shared().realm.cloudPort();
  const int batch = 100;
  std::string one = "GET /v1/remoteConfig HTTP/1.1\r\nHost: x\r\n\r\n";
  std::string requests;
  for (int i = 0; i < batch - 1; ++i) requests += one;
  // The last of the 100 requests asks for the connection to be closed, which marks the end of the
  // answers after 99 kept-alive ones.
  requests += "GET /v1/remoteConfig HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  for (auto _ : state) {
    std::string raw = realm::testkit::RawExchange(port, requests);
    benchmark::DoNotOptimize(raw);
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
// Real time is used because the realm works on its own thread, whose CPU time is not part of the
// client threads' time.
BENCHMARK(BM_HttpRequestsKeepAlive)->Threads(1)->Threads(4)->UseRealTime();

void BM_HttpRequestOneConnectionEach(benchmark::State& state) {
  auto port = Shared().realm.cloudPort();
  for (auto _ : state) {
    auto a = realm::testkit::Http(port, "GET", "/v1/remoteConfig");
    if (a.status != 200) state.SkipWithError("request failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HttpRequestOneConnectionEach)->Threads(1)->Threads(4)->UseRealTime();

// Opens state.range(0) sessions, then each iteration pings every session once and reads
// every answer.
void BM_WebSocketSessionsWithPings(benchmark::State& state) {
  RaiseDescriptorLimit();
  auto port = Shared().realm.gamePort();
  std::vector<std::unique_ptr<realm::testkit::WsClient>> sessions;
  for (int i = 0; i < state.range(0); ++i) {
    sessions.push_back(std::make_unique<realm::testkit::WsClient>(port, "/test"));
  }
  const std::string ping = R"({"command":"PING","code":"SUCCESS"})";
  for (auto _ : state) {
    // Every ping is sent before any answer is read, so the realm faces up to 2000 sessions at
    // once; reading after each send would time single round trips instead.
    for (auto& s : sessions) s->Send(ping);
    for (auto& s : sessions) {
      if (!s->Receive()) {
        state.SkipWithError("a session did not answer");
        return;
      }
    }
  }
  state.counters["sessions"] = static_cast<double>(sessions.size());
  // One item is one ping with its answer, so an iteration over 100 sessions counts 100.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WebSocketSessionsWithPings)
    ->Arg(100)
    ->Arg(2000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
