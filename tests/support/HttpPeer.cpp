/*
 * Runs a small HTTP/1.1 server on the loopback address, plain or over TLS, which records requests
 * and answers them through a handler. Accept makes one session per connection, and each session
 * repeats a cycle: read the head, read the body, ask the handler, write the answer. One thread
 * runs all this network work, so sessions need no locks of their own. The lists of seen requests
 * and held sessions are also reached from test threads and are guarded by the mutex. A handler
 * that returns no answer leaves its session held until ReleaseHeld.
 */
#include "HttpPeer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <thread>

#include "Transcript.h"

namespace velmora_test {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// The sizes are compared first because std::equal would otherwise read past a shorter b. tolower
// needs the cast, as a negative char is undefined there.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Expects a head that ends with a blank line, as ReadHead delivers it. "POST /v1/crashlog
// HTTP/1.1" gives the method "POST" and the target "/v1/crashlog".
SeenRequest ParseHead(const std::string& head) {
  SeenRequest r;
  std::size_t lineEnd = head.find("\r\n");
  const std::string first = head.substr(0, lineEnd);
  const auto space1 = first.find(' ');
  const auto space2 = first.find(' ', space1 + 1);
  r.method = first.substr(0, space1);
  r.target = first.substr(space1 + 1, space2 - space1 - 1);
  std::size_t pos = lineEnd + 2;
  while (pos < head.size()) {
    lineEnd = head.find("\r\n", pos);
    if (lineEnd == std::string::npos || lineEnd == pos) break;
    const std::string line = head.substr(pos, lineEnd - pos);
    const auto colon = line.find(':');
    std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    // For an empty or all-space value the search gives npos, and erase then clears the whole
    // string.
    value.erase(0, value.find_first_not_of(' '));
    r.headers.emplace_back(line.substr(0, colon), value);
    pos = lineEnd + 2;
  }
  return r;
}

std::string Render(const PeerAnswer& answer) {
  std::string out = "HTTP/1.1 " + std::to_string(answer.status) +
                    (answer.status < 400 ? " OK\r\n" : " Error\r\n");
  if (answer.chunked) {
    out += "Transfer-Encoding: chunked\r\n\r\n";
    // An empty body must write no chunk of its own, because a chunk of size zero ends the message.
    // Sizes are in hex: 26 bytes are announced as "1a".
    if (!answer.body.empty()) {
      char size[32];
      std::snprintf(size, sizeof size, "%zx\r\n", answer.body.size());
      out += size + answer.body + "\r\n";
    }
    out += "0\r\n\r\n";
  } else {
    out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n\r\n" + answer.body;
  }
  return out;
}

// Hides the stream type, so that plain and TLS sessions can wait in the same held list.
class Session {
 public:
  virtual ~Session() = default;
  virtual void Answer(const PeerAnswer& answer) = 0;
};

}  // namespace

std::optional<std::string> SeenRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (SameText(key, name)) return value;
  }
  return std::nullopt;
}

// io is declared first so that it is destroyed last, after the acceptor and the held sessions that
// use it.
struct HttpPeer::State {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::optional<asio::ssl::context> tls;
  Handler handler;
  mutable std::mutex mutex;
  std::vector<SeenRequest> seen;
  std::vector<std::shared_ptr<Session>> held;
  std::thread thread;
};

namespace {

// Each pending operation captures a shared pointer to the session, which keeps it alive. After an
// error no new operation starts, so the session goes away and its connection closes.
template <class Stream>
class SessionOf final : public Session, public std::enable_shared_from_this<SessionOf<Stream>> {
 public:
  SessionOf(HttpPeer::State& state, Stream stream) : state_(state), stream_(std::move(stream)) {}

  void Start() {
    if constexpr (std::is_same_v<Stream, tcp::socket>) {
      ReadHead();
    } else {
      stream_.async_handshake(asio::ssl::stream_base::server,
                              [self = this->shared_from_this()](error_code ec) {
                                if (!ec) self->ReadHead();
                              });
    }
  }

  void Answer(const PeerAnswer& answer) override {
    // The write does not copy the text, so the completion handler shares ownership of it until the
    // write is done.
    auto text = std::make_shared<std::string>(Render(answer));
    asio::async_write(stream_, asio::buffer(*text),
                      [self = this->shared_from_this(), text](error_code ec, std::size_t) {
                        if (!ec) self->ReadHead();
                      });
  }

 private:
  void ReadHead() {
    // The read may take in bytes beyond the blank line; size counts only up to its end, and the
    // rest stays in buffer_.
    asio::async_read_until(stream_, asio::dynamic_buffer(buffer_), "\r\n\r\n",
                           [self = this->shared_from_this()](error_code ec, std::size_t size) {
                             if (!ec) self->OnHead(size);
                           });
  }

  void OnHead(std::size_t headSize) {
    const std::string head = buffer_.substr(0, headSize);
    buffer_.erase(0, headSize);
    request_ = ParseHead(head);
    request_.raw = head;
    const auto length = request_.Header("Content-Length");
    const std::size_t bodySize = length ? std::stoul(*length) : 0;
    // Part of the body may have arrived with the head: for a length of 10 with 4 bytes buffered, 6
    // are still to be read. Without a Content-Length the body counts as empty.
    const std::size_t missing = bodySize > buffer_.size() ? bodySize - buffer_.size() : 0;
    asio::async_read(stream_, asio::dynamic_buffer(buffer_), asio::transfer_exactly(missing),
                     [self = this->shared_from_this(), bodySize](error_code ec, std::size_t) {
                       if (!ec) self->OnBody(bodySize);
                     });
  }

  void OnBody(std::size_t bodySize) {
    request_.body = buffer_.substr(0, bodySize);
    buffer_.erase(0, bodySize);
    request_.raw += request_.body;
    AppendToTranscript("HTTP", request_.raw);
    // The handler runs on the network thread without the mutex held, so it may call Seen or
    // SeenCount, which do not yet include this request.
    std::optional<PeerAnswer> answer = state_.handler ? state_.handler(request_) : PeerAnswer{};
    {
      // Both lists change under one lock and before any answer is sent, so a client that has its
      // answer will find its request counted.
      std::lock_guard lock(state_.mutex);
      state_.seen.push_back(request_);
      if (!answer) state_.held.push_back(this->shared_from_this());
    }
    if (answer) Answer(*answer);
  }

  HttpPeer::State& state_;
  Stream stream_;
  std::string buffer_;
  SeenRequest request_;
};

void Accept(HttpPeer::State& state) {
  state.acceptor.async_accept([&state](error_code ec, tcp::socket socket) {
    if (ec) return;
    if (state.tls) {
      using TlsSocket = asio::ssl::stream<tcp::socket>;
      std::make_shared<SessionOf<TlsSocket>>(state, TlsSocket(std::move(socket), *state.tls))
          ->Start();
    } else {
      std::make_shared<SessionOf<tcp::socket>>(state, std::move(socket))->Start();
    }
    // One async_accept takes one connection, so the next is asked for here; after an error
    // accepting stops.
    Accept(state);
  });
}

}  // namespace

HttpPeer::HttpPeer(Handler handler, const TestIdentity* tls) : state_(std::make_shared<State>()) {
  state_->handler = std::move(handler);
  if (tls != nullptr) {
    state_->tls.emplace(asio::ssl::context::tls_server);
    state_->tls->use_certificate_chain(asio::buffer(tls->certificatePem));
    state_->tls->use_private_key(asio::buffer(tls->privateKeyPem), asio::ssl::context::pem);
  }
  // Port 0 lets the system pick a free port, which BaseUrl reads back from the acceptor.
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  state_->acceptor.open(endpoint.protocol());
  state_->acceptor.set_option(tcp::acceptor::reuse_address(true));
  state_->acceptor.bind(endpoint);
  state_->acceptor.listen(asio::socket_base::max_listen_connections);
  // Must come before the thread starts, since run returns at once when there is no pending work.
  Accept(*state_);
  state_->thread = std::thread([state = state_.get()] { state->io.run(); });
}

HttpPeer::~HttpPeer() {
  // Makes run return despite pending operations. The join must follow before the state goes away,
  // because the thread holds only a raw pointer to it.
  state_->io.stop();
  state_->thread.join();
}

std::string HttpPeer::BaseUrl() const {
  return std::string(state_->tls ? "https" : "http") +
         "://127.0.0.1:" + std::to_string(state_->acceptor.local_endpoint().port());
}

std::vector<SeenRequest> HttpPeer::Seen() const {
  std::lock_guard lock(state_->mutex);
  return state_->seen;
}

std::size_t HttpPeer::SeenCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->seen.size();
}

std::size_t HttpPeer::HeldCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->held.size();
}

void HttpPeer::ReleaseHeld(PeerAnswer answer) {
  // Posted so that the sessions' streams are used only on the network thread. The list is swapped
  // out under the lock and answered without it; requests held later wait for another call.
  asio::post(state_->io, [state = state_.get(), answer = std::move(answer)] {
    std::vector<std::shared_ptr<Session>> held;
    {
      std::lock_guard lock(state->mutex);
      held.swap(state->held);
    }
    for (auto& session : held) session->Answer(answer);
  });
}

}  // namespace velmora_test
