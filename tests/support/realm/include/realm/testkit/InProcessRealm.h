#pragma once
// A realm assembled in the test process: a temp data folder with a real SQLite file, the real
// HTTP/WebSocket servers on free loopback ports, run by one event thread. Modules are added
// through AddModule before Start, exactly as velmora-realm constructs them.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "realm/server/Clock.h"
#include "realm/server/Database.h"
#include "realm/server/HttpServer.h"
#include "realm/server/IdTokens.h"
#include "realm/server/RealmContext.h"
#include "realm/server/Router.h"
#include "realm/testkit/TempDir.h"

namespace realm::testkit {

class InProcessRealm {
 public:
  static constexpr const char* kAdminKey = "test-admin-key";

  InProcessRealm();
  ~InProcessRealm();  // stops the loop and joins its thread

  // game: the game port's context; cloud: the cloud port's. Call before Start.
  RealmContext& game() { return *gameContext_; }
  RealmContext& cloud() { return *cloudContext_; }
  // Keeps a module alive as long as the realm.
  void Keep(std::shared_ptr<void> module) { modules_.push_back(std::move(module)); }

  // Runs fn every period on the event thread from Start on. Call before Start.
  void Every(std::chrono::milliseconds period, std::function<void()> fn) {
    loop_.Every(period, std::move(fn));
  }

  void Start();
  // Stops both servers taking requests and ends their sessions (on the event thread); the loop
  // keeps running until the realm is destroyed.
  void ShutdownServers();
  // Runs fn on the event thread and waits for it (for tests that inspect module state).
  void RunOnLoop(const std::function<void()>& fn);

  std::uint16_t gamePort() const { return gameServer_->port(); }
  std::uint16_t cloudPort() const { return cloudServer_->port(); }
  const std::filesystem::path& dataDir() const { return dir_.path(); }
  Clock& clock() { return clock_; }
  const IdTokens& idTokens() const { return *idTokens_; }
  sqlite3* db() const { return database_->handle(); }

 private:
  TempDir dir_;
  Clock clock_;
  std::unique_ptr<Database> database_;
  std::unique_ptr<IdTokens> idTokens_;
  EventLoop loop_;
  Router gameRouter_;
  Router cloudRouter_;
  std::unique_ptr<HttpServer> gameServer_;
  std::unique_ptr<HttpServer> cloudServer_;
  std::unique_ptr<RealmContext> gameContext_;
  std::unique_ptr<RealmContext> cloudContext_;
  std::vector<std::shared_ptr<void>> modules_;
  std::thread thread_;
};

}  // namespace realm::testkit
