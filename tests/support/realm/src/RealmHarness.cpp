/*
 * Puts the game module on an in-process realm and gives tests a plain way to reach it over HTTP,
 * over sockets or directly on the event thread. The constructor builds the module, wraps its
 * socket handler to count open sessions and then starts the loop. The destructor goes the other
 * way: servers down, sessions gone, module destroyed on the loop, realm last. The WsClient here is
 * a thin layer over the testkit client with a fixed read limit.
 */
#include "realm/testkit/RealmHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "protocol/Json.h"
#include "realm/game/GameModule.h"
#include "realm/server/Router.h"
#include "realm/server/Statement.h"
#include "realm/testkit/HttpClient.h"
#include "realm/testkit/InProcessRealm.h"
#include "realm/testkit/WsClient.h"

namespace realm::game::test {

// module is built from realm's context and declared after it, so it is also destroyed before it
// when the constructor throws.
struct RealmHarness::Impl {
  testkit::InProcessRealm realm;
  std::unique_ptr<GameModule> module;

  // Open socket sessions, counted so that teardown can wait until the server has let every
  // session go before it stops the loop.
  std::mutex mutex;
  // Count signals this from the event thread; the destructor waits on it in the test's thread.
  std::condition_variable changed;
  int openSessions = 0;
  void Count(int delta) {
    std::lock_guard lock(mutex);
    openSessions += delta;
    changed.notify_all();
  }
};

RealmHarness::RealmHarness(const Prepare& prepare) : impl_(std::make_unique<Impl>()) {
  // prepare runs after the realm has created its Database but before the module exists, so files
  // it puts in the data folder are there when the module is built.
  if (prepare) prepare(impl_->realm.dataDir());
  impl_->module = std::make_unique<GameModule>(impl_->realm.game());
  Router& router = impl_->realm.game().router;
  const SocketHandler* game = router.FindSocket("/test");
  if (game == nullptr) throw std::logic_error("the game module registers no socket at /test");
  // The copy keeps the handler's other callbacks as they are. The wrappers below hold their own
  // copies of onOpen and onClose, so they do not depend on the router's entry once AddSocket has
  // run.
  SocketHandler counted = *game;
  counted.onOpen = [this, inner = game->onOpen](SessionId s, const Request& r) {
    impl_->Count(1);
    inner(s, r);
  };
  counted.onClose = [this, inner = game->onClose](SessionId s) {
    // The count goes down after the module's own onClose, and up before its onOpen, so zero means
    // that no session callback is still at work in the module.
    inner(s);
    impl_->Count(-1);
  };
  router.AddSocket("/test", counted);
  // The module's timers (battle rounds, queues) tick as velmora-realm ticks them, only faster.
  impl_->realm.Every(std::chrono::milliseconds(20), [this] {
    // Ticks go on after teardown has reset the module, until the realm stops its loop, hence the
    // check.
    if (impl_->module) impl_->module->Tick();
  });
  impl_->realm.Start();
}

RealmHarness::~RealmHarness() {
  impl_->realm.ShutdownServers();
  std::unique_lock lock(impl_->mutex);
  // The wait releases the mutex so that Count can run on the event thread. After 10 seconds
  // teardown goes on even if a session is still counted.
  impl_->changed.wait_for(lock, std::chrono::seconds(10),
                          [this] { return impl_->openSessions == 0; });
  // A late onClose needs this mutex on the event thread; holding it during RunOnLoop would block
  // both threads.
  lock.unlock();
  // The module goes on the event thread, between two of its ticks: the loop runs until the
  // realm itself is destroyed, after the module.
  impl_->realm.RunOnLoop([this] { impl_->module.reset(); });
}

std::uint16_t RealmHarness::port() const {
  return impl_->realm.gamePort();
}
Clock& RealmHarness::clock() {
  return impl_->realm.clock();
}
const IdTokens& RealmHarness::idTokens() const {
  return impl_->realm.idTokens();
}

Reply RealmHarness::Get(const std::string& target) {
  const testkit::HttpAnswer a = testkit::Http(port(), "GET", target);
  return {a.status, a.body};
}

void RealmHarness::OnLoop(const std::function<void(GameModule&)>& fn) {
  impl_->realm.RunOnLoop([&] { fn(*impl_->module); });
}

// Binds text to the statement's first parameter and runs it on the event thread; the call returns
// when it has run.
void RealmHarness::Sql(const std::string& statement, const std::string& text) {
  impl_->realm.RunOnLoop([&] {
    realm::Statement(impl_->realm.db(), statement).Bind(1, text).Run();
  });
}

Reply RealmHarness::GetAdmin(const std::string& target) {
  const testkit::HttpAnswer a =
      testkit::Http(port(), "GET", target, "", {std::string("X-Admin-Key: ") + kAdminKey});
  return {a.status, a.body};
}

Reply RealmHarness::Post(const std::string& target, const std::string& body,
                         const std::string& adminKey) {
  std::vector<std::string> headers = {"Content-Type: application/json"};
  // An empty key sends no X-Admin-Key header at all, so a test can also try a request without one.
  if (!adminKey.empty()) headers.push_back("X-Admin-Key: " + adminKey);
  const testkit::HttpAnswer a = testkit::Http(port(), "POST", target, body, headers);
  return {a.status, a.body};
}

// Issues an identity token for uid and exchanges it for the text in the answer's message. The
// checks are EXPECT, so a failed exchange marks the test as failed and returns an empty string
// instead of ending it.
std::string RealmHarness::SignIn(const std::string& uid) {
  const auto token = idTokens().Issue(uid, uid + "@example.test", "password");
  const Reply r = Get("/Authorization/fbverification?token=" + token + "&language=English");
  EXPECT_EQ(r.status, 200) << r.body;
  const auto msg = velmora::DecodeAuthorization(r.body);
  EXPECT_TRUE(msg && msg->status == velmora::Code::SUCCESS && msg->message) << r.body;
  return msg && msg->message ? *msg->message : std::string();
}

std::string RealmHarness::Auth(const std::string& token, const std::string& accountId) {
  return "?token=" + token + "&accountId=" + accountId;
}

struct WsClient::Impl {
  explicit Impl(std::uint16_t port, const std::string& path) : client(port, path) {}
  testkit::WsClient client;
};

WsClient::WsClient(std::uint16_t port, const std::string& path)
    : impl_(std::make_unique<Impl>(port, path)) {}

WsClient::~WsClient() = default;

void WsClient::Send(const std::string& text) {
  impl_->client.Send(text);
}

std::optional<std::string> WsClient::Read() {
  return impl_->client.Receive(5);
}

std::optional<int> WsClient::closeCode() const {
  const std::uint16_t code = impl_->client.closeCode();
  // The testkit client says 0 while no close code has arrived; here that becomes nullopt.
  return code == 0 ? std::nullopt : std::optional<int>(code);
}

}  // namespace realm::game::test
