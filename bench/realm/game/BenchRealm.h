#pragma once
// The game module behind the real HTTP/WebSocket server on a free loopback port, its event loop on
// a thread of its own and its database in a fresh temporary folder, for the realm's benchmarks.
#include <pthread.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "realm/game/GameModule.h"
#include "realm/server/Database.h"
#include "realm/server/HttpServer.h"

namespace realm::bench {

struct BenchRealm {
  // tick: how often the module's timers (round timers, queues) run, as velmora-realm runs them;
  // zero for none.
  explicit BenchRealm(std::chrono::milliseconds tick = std::chrono::milliseconds(0)) {
    if (tick.count() > 0) loop.Every(tick, [this] { module.Tick(); });
    thread = std::thread([this] { loop.Run(); });
  }
  ~BenchRealm() {
    loop.Post([this] {
      server.Shutdown();
      loop.Post([this] { loop.Stop(); });
    });
    thread.join();
    std::filesystem::remove_all(dir);
  }

  std::uint16_t port() const { return server.port(); }
  // CPU time the event thread has used so far, in seconds.
  double LoopCpuSeconds() {
    clockid_t id;
    if (pthread_getcpuclockid(thread.native_handle(), &id) != 0) return 0;
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
  }

  std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() /
             ("velmora-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(d);
    return d;
  }();
  EventLoop loop;
  Router router;
  Database db{dir / "realm.db"};
  Clock clock;
  IdTokens idTokens{dir, clock};
  HttpServer server{loop, router, ServerOptions{}};
  RealmContext context{db.handle(), router, server, idTokens, dir, clock, "", ""};
  game::GameModule module{context};
  std::thread thread;
};

}  // namespace realm::bench
