/*
 * Runs a whole realm inside the test process and gives tests blocking clients that reach it over
 * loopback. The event loop has its own thread, and the request helpers block the test's thread
 * until the answer is in. OnLoop and Sql post their work to the loop and wait on a promise, so the
 * test does not touch the module or the database while the loop does. The wiring is finished
 * before the loop thread starts; teardown closes the sockets, waits for their sessions to end,
 * stops the loop and joins it before removing the directory.
 */
#include "RealmHarness.h"

#include "realm/server/Statement.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <condition_variable>
#include <future>
#include <mutex>
#include <random>
#include <thread>

#include "protocol/Json.h"
#include "realm/game/GameModule.h"
#include "realm/server/Database.h"
#include "realm/server/HttpServer.h"
#include "realm/server/RealmContext.h"
#include "realm/server/Router.h"

namespace realm::game::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Blocking reads on this socket fail after a few seconds instead of hanging the test.
void ReadTimeout(tcp::socket& s) {
  timeval tv{5, 0};
  setsockopt(s.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

std::filesystem::path TempDir() {
  // The random suffix keeps realms of test processes that run side by side out of each other's
  // database.
  auto dir = std::filesystem::temp_directory_path() /
             ("velmora-game-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace

// Members are built in the order they are declared and destroyed in reverse, so that order
// matters: dir comes before the database and the tokens kept in it, and the loop and router before
// the server, context and module that refer to them.
struct RealmHarness::Impl {
  std::filesystem::path dir = TempDir();
  EventLoop loop;
  Router router;
  Database db{dir / "realm.db"};
  Clock clock;
  IdTokens idTokens{dir, clock};
  HttpServer server{loop, router, ServerOptions{}};
  RealmContext context{db.handle(), router, server, idTokens, dir, clock, "", ""};
  GameModule module{context};
  std::thread thread;
  asio::io_context ioc;

  // Open socket sessions, counted so that teardown can wait until the server has let every
  // session go before it stops the loop.
  std::mutex mutex;
  std::condition_variable changed;
  int openSessions = 0;
  void Count(int delta) {
    std::lock_guard lock(mutex);
    openSessions += delta;
    changed.notify_all();
  }
};

RealmHarness::RealmHarness() : impl_(std::make_unique<Impl>()) {
  impl_->router.SetAdminKey(kAdminKey);
  const SocketHandler* game = impl_->router.FindSocket("/test");
  // Thrown before the thread starts, so unwinding never meets a joinable std::thread, whose
  // destructor would terminate the process.
  if (game == nullptr) throw std::logic_error("the game module registers no socket at /test");
  SocketHandler counted = *game;
  // The count goes up before the game's open handler and down after its close handler, so it
  // cannot reach zero while either is still running for a session. The inner handlers are held by
  // value.
  counted.onOpen = [this, inner = game->onOpen](SessionId s, const Request& r) {
    impl_->Count(1);
    inner(s, r);
  };
  counted.onClose = [this, inner = game->onClose](SessionId s) {
    inner(s);
    impl_->Count(-1);
  };
  impl_->router.AddSocket("/test", counted);
  impl_->loop.Every(std::chrono::milliseconds(20), [this] { impl_->module.Tick(); });
  impl_->thread = std::thread([this] { impl_->loop.Run(); });
}

RealmHarness::~RealmHarness() {
  impl_->loop.Post([this] { impl_->server.Shutdown(); });
  {
    std::unique_lock lock(impl_->mutex);
    impl_->changed.wait_for(lock, std::chrono::seconds(10),
                            [this] { return impl_->openSessions == 0; });
  }
  // Stopping is posted only after the wait, because the close handlers that lower the count need a
  // running loop. The wait ends after ten seconds even if a session stays open.
  impl_->loop.Post([this] { impl_->loop.Stop(); });
  impl_->thread.join();
  // The database is still open here, since impl_ is destroyed after this body; POSIX allows
  // removing open files. With an error code, a leftover file does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(impl_->dir, ignored);
}

std::uint16_t RealmHarness::port() const {
  return impl_->server.port();
}
Clock& RealmHarness::clock() {
  return impl_->clock;
}
const IdTokens& RealmHarness::idTokens() const {
  return impl_->idTokens;
}

namespace {

Reply Send(asio::io_context& ioc, std::uint16_t port, http::request<http::string_body> req) {
  tcp::socket socket(ioc);
  socket.connect({asio::ip::make_address("127.0.0.1"), port});
  ReadTimeout(socket);
  req.set(http::field::host, "127.0.0.1");
  // Derives Content-Length from the body, so the body must be set before this. An empty POST gets
  // a length of 0.
  req.prepare_payload();
  http::write(socket, req);
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  http::read(socket, buffer, res);
  beast::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_both, ignored);
  return {static_cast<int>(res.result_int()), res.body()};
}

}  // namespace

Reply RealmHarness::Get(const std::string& target) {
  return Send(impl_->ioc, port(), {http::verb::get, target, 11});
}

// The lambda captures by reference, which holds because the caller stays blocked until it has run.
// Calling this from the loop's own thread would wait for itself.
void RealmHarness::OnLoop(const std::function<void(GameModule&)>& fn) {
  std::promise<void> done;
  impl_->loop.Post([&] {
    fn(impl_->module);
    done.set_value();
  });
  done.get_future().wait();
}

// The statement needs one placeholder, which takes the text.
void RealmHarness::Sql(const std::string& statement, const std::string& text) {
  std::promise<void> done;
  impl_->loop.Post([&] {
    realm::Statement(impl_->db.handle(), statement).Bind(1, text).Run();
    done.set_value();
  });
  done.get_future().wait();
}

Reply RealmHarness::GetAdmin(const std::string& target) {
  http::request<http::string_body> req{http::verb::get, target, 11};
  req.set("X-Admin-Key", kAdminKey);
  return Send(impl_->ioc, port(), std::move(req));
}

Reply RealmHarness::Post(const std::string& target, const std::string& body,
                         const std::string& adminKey) {
  http::request<http::string_body> req{http::verb::post, target, 11};
  req.set(http::field::content_type, "application/json");
  if (!adminKey.empty()) req.set("X-Admin-Key", adminKey);
  req.body() = body;
  return Send(impl_->ioc, port(), std::move(req));
}

// Issues an ID token directly, exchanges it over HTTP and returns the session token from the
// answer's message. A failed exchange is recorded as a test failure and gives an empty string.
std::string RealmHarness::SignIn(const std::string& uid) {
  const auto token = impl_->idTokens.Issue(uid, uid + "@example.test", "password");
  const Reply r = Get("/Authorization/fbverification?token=" + token + "&language=English");
  EXPECT_EQ(r.status, 200) << r.body;
  const auto msg = velmora::DecodeAuthorization(r.body);
  EXPECT_TRUE(msg && msg->status == velmora::Code::SUCCESS && msg->message) << r.body;
  return msg && msg->message ? *msg->message : std::string();
}

std::string RealmHarness::Auth(const std::string& token, const std::string& accountId) {
  // Neither value is percent-encoded, so both must already fit a query string.
  return "?token=" + token + "&accountId=" + accountId;
}

struct WsClient::Impl {
  asio::io_context ioc;
  websocket::stream<tcp::socket> ws{ioc};
};

WsClient::WsClient(std::uint16_t port, const std::string& path) : impl_(std::make_unique<Impl>()) {
  impl_->ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), port});
  ReadTimeout(impl_->ws.next_layer());
  impl_->ws.handshake("127.0.0.1", path);
}

WsClient::~WsClient() {
  beast::error_code ignored;
  if (impl_->ws.is_open()) impl_->ws.close(websocket::close_code::normal, ignored);
}

void WsClient::Send(const std::string& text) {
  impl_->ws.text(true);
  impl_->ws.write(asio::buffer(text));
}

// Returns one whole message. A close by the realm gives nullopt and sets closeCode_ without
// failing the test, so that tests can expect it; another read error gives nullopt and a failure.
std::optional<std::string> WsClient::Read() {
  beast::flat_buffer buffer;
  beast::error_code ec;
  impl_->ws.read(buffer, ec);
  if (ec == websocket::error::closed) {
    closeCode_ = impl_->ws.reason().code;
    return std::nullopt;
  }
  if (ec) {
    ADD_FAILURE() << "socket read failed: " << ec.message();
    return std::nullopt;
  }
  return beast::buffers_to_string(buffer.data());
}

}  // namespace realm::game::test
