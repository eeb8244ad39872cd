/*
 * Runs a Boost.Beast WebSocket server on one thread. Accept wraps each new socket in a
 * ConnectionOf, which goes through the TLS handshake if asked for, the HTTP upgrade and then a
 * read loop, each completion handler starting the next step. Public commands are posted to that
 * thread and act on the latest connection, so the stream and its outbox need no lock. Results go
 * into State under its mutex, where the getters copy them out. Wait for Connected() before
 * sending: commands reach a connection as soon as TCP is accepted, before the upgrade is done.
 */
#include "WsPeer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <variant>

#include "Transcript.h"

namespace velmora_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

struct TextFrame {
  std::string data;
};
struct BinaryFrame {
  std::string data;
};
struct PingFrame {};
struct CloseFrame {
  std::uint16_t code;
};
using Outgoing = std::variant<TextFrame, BinaryFrame, PingFrame, CloseFrame>;

// Hides whether the stream is plain or TLS, so State can hold either. Both calls run on the peer's
// thread.
class Connection {
 public:
  virtual ~Connection() = default;
  virtual void Queue(Outgoing frame) = 0;
  virtual void Kill() = 0;
};

}  // namespace

// Members are destroyed in reverse order, so io, declared first, outlives the acceptor and the
// connection built on it.
struct WsPeer::State {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::optional<asio::ssl::context> tls;
  bool silent = false;
  std::shared_ptr<Connection> connection;  // peer thread only
  // Guards the fields below except thread; tls and silent are set before the thread starts and
  // only read afterwards.
  mutable std::mutex mutex;
  bool connected = false;
  std::string target;
  std::vector<std::string> received;
  int pongs = 0;
  std::optional<int> clientCloseCode;
  std::thread thread;
};

namespace {

using PlainWs = websocket::stream<beast::tcp_stream>;
using TlsWs = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// Pending handlers hold a shared pointer to the connection, so it lives until its last operation
// ends, even after a newer one replaces it in State.
template <class Ws>
class ConnectionOf final : public Connection,
                           public std::enable_shared_from_this<ConnectionOf<Ws>> {
 public:
  template <class... Args>
  ConnectionOf(WsPeer::State& state, Args&&... args)
      : state_(state), ws_(std::forward<Args>(args)...) {}

  void Start() {
    if constexpr (std::is_same_v<Ws, TlsWs>) {
      ws_.next_layer().async_handshake(asio::ssl::stream_base::server,
                                       [self = this->shared_from_this()](error_code ec) {
                                         if (!ec) self->ReadRequest();
                                       });
    } else {
      ReadRequest();
    }
  }

  void Queue(Outgoing frame) override {
    outbox_.push_back(std::move(frame));
    // Beast allows one write at a time, so a frame waits in the outbox while another is going out.
    if (!writing_) WriteNext();
  }

  void Kill() override {
    error_code ignored;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).socket().close(ignored);
    // A silent peer has no pending read to notice the drop, so the flag is cleared here.
    std::lock_guard lock(state_.mutex);
    state_.connected = false;
  }

 private:
  // The upgrade request is read separately from async_accept, so that its target can be recorded.
  void ReadRequest() {
    http::async_read(ws_.next_layer(), buffer_, request_,
                     [self = this->shared_from_this()](error_code ec, std::size_t) {
                       if (!ec) self->AcceptUpgrade();
                     });
  }

  void AcceptUpgrade() {
    {
      std::lock_guard lock(state_.mutex);
      state_.target = std::string(request_.target());
    }
    // A plain this is enough, as ws_ owns the callback; a shared pointer would make the connection
    // keep itself alive.
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      if (kind != websocket::frame_type::pong) return;
      std::lock_guard lock(state_.mutex);
      ++state_.pongs;
    });
    ws_.async_accept(request_, [self = this->shared_from_this()](error_code ec) {
      if (ec) return;
      {
        std::lock_guard lock(self->state_.mutex);
        self->state_.connected = true;
      }
      if (!self->state_.silent) self->ReadNext();
    });
  }

  void ReadNext() {
    ws_.async_read(readBuffer_, [self = this->shared_from_this()](error_code ec, std::size_t) {
      self->OnRead(ec);
    });
  }

  void OnRead(error_code ec) {
    std::lock_guard lock(state_.mutex);
    if (ec) {
      // Only a close frame gives a code; a lost connection leaves it unset.
      if (ec == websocket::error::closed) state_.clientCloseCode = ws_.reason().code;
      state_.connected = false;
      return;
    }
    state_.received.push_back(beast::buffers_to_string(readBuffer_.data()));
    AppendToTranscript("WS", state_.received.back());
    readBuffer_.clear();
    // Posted, so the next read starts after the lock above is released.
    asio::post(ws_.get_executor(), [self = this->shared_from_this()] { self->ReadNext(); });
  }

  void WriteNext() {
    if (outbox_.empty()) return;
    writing_ = true;
    Outgoing frame = std::move(outbox_.front());
    outbox_.pop_front();
    // Errors are ignored: the rest of the outbox is still tried, frame by frame. The default
    // argument serves ping and close, whose handlers get no byte count.
    auto done = [self = this->shared_from_this()](error_code, std::size_t = 0) {
      self->writing_ = false;
      self->WriteNext();
    };
    if (auto* text = std::get_if<TextFrame>(&frame)) {
      // The bytes must stay in place until the write completes, so they move into a member.
      current_ = std::move(text->data);
      ws_.text(true);
      ws_.async_write(asio::buffer(current_), done);
    } else if (auto* binary = std::get_if<BinaryFrame>(&frame)) {
      current_ = std::move(binary->data);
      ws_.binary(true);
      ws_.async_write(asio::buffer(current_), done);
    } else if (std::holds_alternative<PingFrame>(frame)) {
      ws_.async_ping({}, [done](error_code ec) { done(ec); });
    } else if (auto* close = std::get_if<CloseFrame>(&frame)) {
      ws_.async_close(websocket::close_reason(close->code), [done](error_code ec) { done(ec); });
    }
  }

  WsPeer::State& state_;
  Ws ws_;
  beast::flat_buffer buffer_;
  beast::flat_buffer readBuffer_;
  http::request<http::string_body> request_;
  std::deque<Outgoing> outbox_;
  std::string current_;
  bool writing_ = false;
};

void Accept(WsPeer::State& state) {
  state.acceptor.async_accept([&state](error_code ec, tcp::socket socket) {
    if (ec) return;
    if (state.tls) {
      auto connection = std::make_shared<ConnectionOf<TlsWs>>(state, std::move(socket), *state.tls);
      state.connection = connection;
      connection->Start();
    } else {
      auto connection = std::make_shared<ConnectionOf<PlainWs>>(state, std::move(socket));
      state.connection = connection;
      connection->Start();
    }
    Accept(state);
  });
}

// Handlers still queued when the peer stops are destroyed with it, never run.
void Post(const std::shared_ptr<WsPeer::State>& owned, std::function<void(Connection&)> action) {
  // The queue belongs to io inside State, so capturing the shared pointer would let State keep
  // itself alive. With no client yet, the action is dropped, not stored.
  asio::post(owned->io, [state = owned.get(), action = std::move(action)] {
    if (state->connection) action(*state->connection);
  });
}

}  // namespace

WsPeer::WsPeer(WsPeerOptions options) : state_(std::make_shared<State>()) {
  state_->silent = options.silent;
  if (options.tls != nullptr) {
    state_->tls.emplace(asio::ssl::context::tls_server);
    // The PEM text is parsed here, so the identity is not needed after construction.
    state_->tls->use_certificate_chain(asio::buffer(options.tls->certificatePem));
    state_->tls->use_private_key(asio::buffer(options.tls->privateKeyPem), asio::ssl::context::pem);
  }
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  state_->acceptor.open(endpoint.protocol());
  state_->acceptor.bind(endpoint);
  state_->acceptor.listen();
  // Must come before the thread starts: run() returns at once when io has no work.
  Accept(*state_);
  state_->thread = std::thread([state = state_.get()] { state->io.run(); });
}

WsPeer::~WsPeer() {
  // Stop, then join, and only then touch connection, which belongs to the peer's thread until it
  // ends.
  state_->io.stop();
  state_->thread.join();
  state_->connection.reset();
}

std::string WsPeer::Url(const std::string& path) const {
  return std::string(state_->tls ? "wss" : "ws") +
         "://127.0.0.1:" + std::to_string(state_->acceptor.local_endpoint().port()) + path;
}

void WsPeer::SendText(std::string text) {
  Post(state_, [text = std::move(text)](Connection& c) mutable { c.Queue(TextFrame{text}); });
}

void WsPeer::SendBinary(std::string bytes) {
  Post(state_, [bytes = std::move(bytes)](Connection& c) mutable { c.Queue(BinaryFrame{bytes}); });
}

void WsPeer::Ping() {
  Post(state_, [](Connection& c) { c.Queue(PingFrame{}); });
}

void WsPeer::Close(std::uint16_t code) {
  Post(state_, [code](Connection& c) { c.Queue(CloseFrame{code}); });
}

void WsPeer::Kill() {
  Post(state_, [](Connection& c) { c.Kill(); });
}

bool WsPeer::Connected() const {
  std::lock_guard lock(state_->mutex);
  return state_->connected;
}

std::string WsPeer::Target() const {
  std::lock_guard lock(state_->mutex);
  return state_->target;
}

std::vector<std::string> WsPeer::Received() const {
  std::lock_guard lock(state_->mutex);
  // Holds the frames of all connections so far, oldest first, as nothing clears the list.
  return state_->received;
}

int WsPeer::Pongs() const {
  std::lock_guard lock(state_->mutex);
  return state_->pongs;
}

std::optional<int> WsPeer::ClientCloseCode() const {
  std::lock_guard lock(state_->mutex);
  return state_->clientCloseCode;
}

}  // namespace velmora_test
