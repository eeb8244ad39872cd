/*
 * Runs a game server and a cloud server inside the test's own process, on one event loop with one
 * database, clock and token issuer. The constructor wires them while no thread runs, Start gives
 * the loop its thread, and from then on RunOnLoop carries a test's work onto that thread.
 */
#include "realm/testkit/InProcessRealm.h"

#include <future>

namespace realm::testkit {

InProcessRealm::InProcessRealm()
    : database_(std::make_unique<Database>(dir_.path() / "realm.db")),
      idTokens_(std::make_unique<IdTokens>(dir_.path(), clock_)) {
  gameRouter_.SetAdminKey(kAdminKey);
  cloudRouter_.SetAdminKey(kAdminKey);
  gameServer_ = std::make_unique<HttpServer>(loop_, gameRouter_, ServerOptions{});
  cloudServer_ = std::make_unique<HttpServer>(loop_, cloudRouter_, ServerOptions{});
  // The servers must exist first, because the URLs carry their actual ports; both contexts get
  // both URLs.
  std::string serverURL = "http://127.0.0.1:" + std::to_string(gameServer_->port());
  std::string cloudURL = "http://127.0.0.1:" + std::to_string(cloudServer_->port());
  gameContext_ = std::make_unique<RealmContext>(RealmContext{database_->handle(), gameRouter_,
                                                             *gameServer_, *idTokens_, dir_.path(),
                                                             clock_, serverURL, cloudURL});
  cloudContext_ = std::make_unique<RealmContext>(
      RealmContext{database_->handle(), cloudRouter_, *cloudServer_, *idTokens_, dir_.path(),
                   clock_, serverURL, cloudURL});
}

InProcessRealm::~InProcessRealm() {
  // Without a call to Start there is no thread to stop or join.
  if (thread_.joinable()) {
    loop_.Stop();
    thread_.join();
  }
}

void InProcessRealm::Start() {
  thread_ = std::thread([this] { loop_.Run(); });
}

void InProcessRealm::ShutdownServers() {
  RunOnLoop([this] {
    gameServer_->Shutdown();
    cloudServer_->Shutdown();
  });
}

// Blocks until fn has run, so fn may capture the caller's locals by reference. Called from the
// loop's own thread, or before Start, it would wait forever.
void InProcessRealm::RunOnLoop(const std::function<void()>& fn) {
  std::promise<void> done;
  loop_.Post([&] {
    fn();
    done.set_value();
  });
  done.get_future().wait();
}

}  // namespace realm::testkit
