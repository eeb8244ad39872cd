// Beast/Asio transport of the realm. The only translation unit that includes them.
#include "realm/server/HttpServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "base/Log.h"

namespace realm {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = beast::error_code;

namespace {

constexpr auto kRequestTimeout = std::chrono::seconds(30);
constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
// A session whose peer stops reading is dropped once this much waits to be sent.
constexpr std::size_t kMaxQueuedBytes = 64u << 20;
// A file answer is read and sent this much at a time.
constexpr std::size_t kFilePieceBytes = 256 * 1024;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding; '+' stays '+' (tokens and names are sent percent-encoded).
std::optional<std::string> PercentDecode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    if (i + 2 >= in.size()) return std::nullopt;
    int hi = HexValue(in[i + 1]);
    int lo = HexValue(in[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// Splits the request target into path and query; false when it is not a valid origin-form.
bool ParseTarget(std::string_view target, Request& out) {
  if (target.empty() || target.front() != '/') return false;
  auto mark = target.find('?');
  auto path = PercentDecode(target.substr(0, mark));
  if (!path) return false;
  out.path = std::move(*path);
  if (mark == std::string_view::npos) return true;
  std::string_view query = target.substr(mark + 1);
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (pair.empty()) continue;
    auto eq = pair.find('=');
    auto key = PercentDecode(pair.substr(0, eq));
    auto value = PercentDecode(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
    if (!key || !value) return false;
    out.query.emplace_back(std::move(*key), std::move(*value));
  }
  return true;
}

// A plain WebSocket session's socket, bound to the loop's own executor: its reads and writes
// skip the type-erased executor (and the per-operation timer) of beast::tcp_stream.
using PlainSocket = asio::basic_stream_socket<tcp, asio::io_context::executor_type>;

// One outgoing text frame's payload, held once however many sessions it is queued for.
using SharedText = std::shared_ptr<const std::string>;

// Closes the transport under a WebSocket stream at once.
template <class Lowest>
void CloseTransport(Lowest& lowest) {
  if constexpr (std::is_same_v<Lowest, PlainSocket>) {
    error_code ignored;
    lowest.close(ignored);
  } else {
    lowest.close();
  }
}

using BeastRequest = http::request<http::string_body>;
using BeastResponse = http::response<http::string_body>;

template <class Message>
void SetHeaders(Message& res, const Response& r, bool keepAlive) {
  res.set(http::field::server, "velmora-realm");
  res.set(http::field::content_type, r.contentType);
  for (const auto& [name, value] : r.headers) res.set(name, value);
  res.keep_alive(keepAlive);
}

BeastResponse ToBeast(const Response& r, unsigned version, bool keepAlive) {
  BeastResponse res{static_cast<http::status>(r.status), version};
  SetHeaders(res, r, keepAlive);
  res.body() = r.body;
  res.prepare_payload();
  return res;
}

// An answer whose body is read from a file piece by piece while it is sent.
struct FileAnswer {
  FileAnswer() = default;
  FileAnswer(const FileAnswer&) = delete;
  FileAnswer& operator=(const FileAnswer&) = delete;
  ~FileAnswer() {
    if (fd >= 0) ::close(fd);
  }

  // Opens the file and prepares the header; false (with the reason) when it cannot be read.
  bool Open(const Response& r, unsigned version, bool keepAlive, std::string& problem) {
    fd = ::open(r.file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      problem = std::strerror(errno);
      return false;
    }
    left = static_cast<std::uint64_t>(info.st_size);
    res.result(static_cast<http::status>(r.status));
    res.version(version);
    SetHeaders(res, r, keepAlive);
    res.content_length(left);
    res.body().data = nullptr;
    res.body().more = left > 0;
    serializer.emplace(res);
    return true;
  }

  // Reads the next piece into the body; false when the file cannot be read as far as announced.
  bool NextPiece() {
    piece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(left, kFilePieceBytes)));
    std::size_t got = 0;
    while (got < piece.size()) {
      const ssize_t n = ::read(fd, piece.data() + got, piece.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;  // shrank or failed under us: the answer cannot be completed
      got += static_cast<std::size_t>(n);
    }
    left -= got;
    res.body().data = piece.data();
    res.body().size = got;
    res.body().more = left > 0;
    return true;
  }

  int fd = -1;
  std::uint64_t left = 0;
  std::vector<char> piece;
  http::response<http::buffer_body> res;
  std::optional<http::response_serializer<http::buffer_body>> serializer;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
struct EventLoop::Impl {
  asio::io_context ioc{1};
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(ioc);
};

EventLoop::EventLoop() : impl_(std::make_unique<Impl>()) {}
EventLoop::~EventLoop() = default;
void EventLoop::Run() {
  impl_->ioc.run();
}
void EventLoop::Stop() {
  impl_->ioc.stop();
}
void EventLoop::Post(std::function<void()> fn) {
  asio::post(impl_->ioc, std::move(fn));
}

namespace {

constexpr auto kStopGrace = std::chrono::seconds(1);
constexpr auto kSettledCheck = std::chrono::milliseconds(5);

// Stops the loop once `settled` holds or the deadline has passed.
void StopWhenSettled(EventLoop& loop, asio::io_context& ioc, std::function<bool()> settled,
                     std::chrono::steady_clock::time_point deadline) {
  if (!settled || settled() || std::chrono::steady_clock::now() >= deadline) {
    loop.Stop();
    return;
  }
  auto check = std::make_shared<asio::steady_timer>(ioc, kSettledCheck);
  check->async_wait([&loop, &ioc, check, settled = std::move(settled), deadline](error_code) {
    StopWhenSettled(loop, ioc, settled, deadline);
  });
}

struct Repeating : std::enable_shared_from_this<Repeating> {
  Repeating(asio::io_context& ioc, std::chrono::milliseconds period, std::function<void()> fn)
      : timer(ioc), period(period), fn(std::move(fn)) {}
  void Arm() {
    timer.expires_after(period);
    timer.async_wait([self = shared_from_this()](error_code ec) {
      if (ec) return;
      try {
        self->fn();
      } catch (const std::exception& e) {
        base::log::Error("A repeating task of the realm failed: {}", e.what());
      }
      self->Arm();
    });
  }
  asio::steady_timer timer;
  std::chrono::milliseconds period;
  std::function<void()> fn;
};

}  // namespace

void EventLoop::Every(std::chrono::milliseconds period, std::function<void()> fn) {
  std::make_shared<Repeating>(impl_->ioc, period, std::move(fn))->Arm();
}

void EventLoop::StopOnSignals(std::function<void()> beforeStop, std::function<bool()> settled) {
  auto signals = std::make_shared<asio::signal_set>(impl_->ioc, SIGINT, SIGTERM);
  signals->async_wait([this, signals, beforeStop = std::move(beforeStop),
                       settled = std::move(settled)](error_code ec, int sig) {
    if (ec) return;
    base::log::Info("Signal {} received: closing sessions and stopping.", sig);
    if (beforeStop) beforeStop();
    // The close handshakes and the modules' onClose run until every session has ended (or the
    // grace is over); a realm without sessions stops at once.
    const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    if (!settled) {
      auto grace = std::make_shared<asio::steady_timer>(impl_->ioc, kStopGrace);
      grace->async_wait([this, grace](error_code) { Stop(); });
      return;
    }
    asio::post(impl_->ioc, [this, settled, deadline] {
      StopWhenSettled(*this, impl_->ioc, settled, deadline);
    });
  });
}

// ---------------------------------------------------------------------------------------------
struct WsSessionBase {
  virtual ~WsSessionBase() = default;
  virtual void Send(SharedText text) = 0;
  virtual void Close(std::uint16_t code) = 0;
  // Closes the socket at once and calls no handler any more (the server is going away).
  virtual void Abandon() = 0;
};

struct HttpServer::Impl : std::enable_shared_from_this<HttpServer::Impl> {
  Impl(asio::io_context& ioc, const Router& router, ServerOptions options)
      : ioc(ioc), router(router), options(std::move(options)), acceptor(ioc) {}

  asio::io_context& ioc;
  const Router& router;
  ServerOptions options;
  tcp::acceptor acceptor;
  std::optional<asio::ssl::context> ssl;
  std::unordered_map<SessionId, std::shared_ptr<WsSessionBase>> sessions;
  SessionId nextSession = 1;
  bool shuttingDown = false;

  void Accept();
  template <class Stream>
  void StartHttp(Stream stream, std::string remote);
};

// ---------------------------------------------------------------------------------------------
template <class Stream>
class WsSession : public WsSessionBase, public std::enable_shared_from_this<WsSession<Stream>> {
 public:
  WsSession(std::shared_ptr<HttpServer::Impl> server, Stream&& stream, SessionId id,
            const SocketHandler& handler, Request upgrade)
      : server_(std::move(server)),
        ws_(std::move(stream)),
        id_(id),
        handler_(handler),
        upgrade_(std::move(upgrade)) {}

  void Start(BeastRequest req) {
    if constexpr (!std::is_same_v<Stream, PlainSocket>)
      beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = std::chrono::seconds(30);
    timeouts.idle_timeout = std::chrono::seconds(60);  // pings the peer after 30 s of silence
    timeouts.keep_alive_pings = true;
    ws_.set_option(timeouts);
    ws_.read_message_max(server_->options.maxFrameBytes);
    ws_.auto_fragment(false);
    ws_.async_accept(req, [self = this->shared_from_this()](error_code ec) { self->OnAccept(ec); });
  }

  void Send(SharedText text) override {
    if (closed_ || closing_ || !text) return;
    queuedBytes_ += text->size();
    if (queuedBytes_ > kMaxQueuedBytes) {
      base::log::Warning("Socket session {} does not read its messages; dropping it.", id_);
      CloseTransport(beast::get_lowest_layer(ws_));
      return;
    }
    queue_.push_back(std::move(text));
    if (queue_.size() == 1) Write();
  }

  void Close(std::uint16_t code) override {
    if (closed_ || closing_) return;
    closing_ = true;
    closeCode_ = code;
    if (queue_.empty()) DoClose();
  }

  void Abandon() override {
    closed_ = true;
    CloseTransport(beast::get_lowest_layer(ws_));
  }

 private:
  void OnAccept(error_code ec) {
    if (closed_) return;
    if (ec) {
      // Never opened: no onOpen, so no onClose either.
      server_->sessions.erase(id_);
      return;
    }
    opened_ = true;
    Invoke([&] {
      if (handler_.onOpen) handler_.onOpen(id_, upgrade_);
    });
    Read();
  }

  void Read() {
    ws_.async_read(buffer_, [self = this->shared_from_this()](error_code ec, std::size_t) {
      self->OnRead(ec);
    });
  }

  void OnRead(error_code ec) {
    if (closed_) return;
    if (ec) return Finish(ec);
    if (!ws_.got_text()) {
      // Binary messages are not part of the protocol.
      buffer_.consume(buffer_.size());
      Close(static_cast<std::uint16_t>(websocket::close_code::unknown_data));
      return Read();
    }
    std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    Invoke([&] {
      if (handler_.onText) handler_.onText(id_, text);
    });
    Read();
  }

  void Write() {
    ws_.text(true);
    ws_.async_write(
        asio::buffer(*queue_.front()),
        [self = this->shared_from_this()](error_code ec, std::size_t) { self->OnWrite(ec); });
  }

  void OnWrite(error_code ec) {
    if (ec) {
      CloseTransport(beast::get_lowest_layer(ws_));  // the pending read ends the session
      return;
    }
    queuedBytes_ -= queue_.front()->size();
    queue_.pop_front();
    if (!queue_.empty()) return Write();
    if (closing_) DoClose();
  }

  void DoClose() {
    ws_.async_close(websocket::close_reason(closeCode_),
                    [self = this->shared_from_this()](error_code) {});
  }

  void Finish(error_code ec) {
    if (closed_) return;
    closed_ = true;
    // Peers that close, vanish or go silent are ordinary; protocol faults are worth a line.
    if (ec != websocket::error::closed && ec != asio::error::operation_aborted &&
        ec != asio::error::eof && ec != asio::error::connection_reset &&
        ec != beast::error::timeout) {
      base::log::Info("Socket session {} ended: {}", id_, ec.message());
    }
    auto keep = this->shared_from_this();
    server_->sessions.erase(id_);
    if (opened_) {
      Invoke([&] {
        if (handler_.onClose) handler_.onClose(id_);
      });
    }
  }

  template <class F>
  void Invoke(F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      base::log::Error("Socket handler for {} failed: {}", upgrade_.path, e.what());
    } catch (...) {
      base::log::Error("Socket handler for {} failed with an unknown exception", upgrade_.path);
    }
  }

  std::shared_ptr<HttpServer::Impl> server_;
  websocket::stream<Stream> ws_;
  SessionId id_;
  const SocketHandler& handler_;
  Request upgrade_;
  beast::flat_buffer buffer_;
  std::deque<SharedText> queue_;
  std::size_t queuedBytes_ = 0;
  bool opened_ = false;
  bool closing_ = false;
  bool closed_ = false;
  std::uint16_t closeCode_ = 1000;
};

// ---------------------------------------------------------------------------------------------
template <class Stream>
class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
 public:
  HttpSession(std::shared_ptr<HttpServer::Impl> server, Stream&& stream, std::string remote)
      : server_(std::move(server)), stream_(std::move(stream)), remote_(std::move(remote)) {}

  void Read() {
    parser_.emplace();
    parser_->header_limit(kMaxHeaderBytes);
    parser_->body_limit(server_->options.maxBodyBytes);
    beast::get_lowest_layer(stream_).expires_after(kRequestTimeout);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = this->shared_from_this()](error_code ec, std::size_t) { self->OnRead(ec); });
  }

 private:
  void OnRead(error_code ec) {
    if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
        ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
        ec == asio::ssl::error::stream_truncated) {
      return Shutdown();
    }
    if (ec == http::error::body_limit) {
      return Reply(Response::Error(413, "body_too_large", "The request body is too large."), 11,
                   false);
    }
    if (ec == http::error::header_limit) {
      return Reply(Response::Error(431, "headers_too_large", "The request headers are too large."),
                   11, false);
    }
    if (ec) {
      if (ec == asio::error::eof || ec == http::error::partial_message) return Shutdown();
      return Reply(Response::Error(400, "bad_request", "Malformed HTTP request."), 11, false);
    }
    BeastRequest req = parser_->release();
    Request request;
    request.method = std::string(req.method_string());
    request.body = req.body();
    request.remoteAddress = remote_;
    for (const auto& field : req) {
      request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    if (!ParseTarget(std::string_view(req.target().data(), req.target().size()), request)) {
      return Reply(Response::Error(400, "bad_target", "The request address is not valid."),
                   req.version(), false);
    }
    if (websocket::is_upgrade(req)) return Upgrade(std::move(req), std::move(request));
    Reply(server_->router.Dispatch(request), req.version(), req.keep_alive());
  }

  void Upgrade(BeastRequest req, Request request) {
    const SocketHandler* handler = server_->router.FindSocket(request.path);
    if (handler == nullptr || server_->shuttingDown) {
      return Reply(Response::Error(404, "not_found", "No socket at " + request.path), req.version(),
                   false);
    }
    SessionId id = server_->nextSession++;
    if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
      // Plain sessions move to a socket of their own (the request timer is not needed any more).
      auto released = stream_.release_socket();
      PlainSocket socket(server_->ioc.get_executor());
      error_code ec;
      const tcp protocol = released.local_endpoint(ec).protocol();
      if (!ec) socket.assign(protocol, released.release(ec), ec);
      if (ec) {
        base::log::Warning("A socket upgrade could not take over its connection: {}", ec.message());
        return;
      }
      StartSession<PlainSocket>(std::move(socket), id, *handler, std::move(request),
                                std::move(req));
    } else {
      StartSession<Stream>(std::move(stream_), id, *handler, std::move(request), std::move(req));
    }
  }

  template <class SessionStream>
  void StartSession(SessionStream&& stream, SessionId id, const SocketHandler& handler,
                    Request request, BeastRequest req) {
    auto session = std::make_shared<WsSession<SessionStream>>(server_, std::move(stream), id,
                                                              handler, std::move(request));
    server_->sessions[id] = session;
    session->Start(std::move(req));
  }

  void Reply(const Response& response, unsigned version, bool keepAlive) {
    if (!response.file.empty()) return ReplyWithFile(response, version, keepAlive);
    auto res = std::make_shared<BeastResponse>(ToBeast(response, version, keepAlive));
    http::async_write(
        stream_, *res,
        [self = this->shared_from_this(), res, keepAlive](error_code ec, std::size_t) {
          if (ec || !keepAlive) return self->Shutdown();
          self->Read();
        });
  }

  void ReplyWithFile(const Response& response, unsigned version, bool keepAlive) {
    auto answer = std::make_shared<FileAnswer>();
    std::string problem;
    if (!answer->Open(response, version, keepAlive, problem)) {
      base::log::Error("The file {} cannot be sent: {}", response.file.string(), problem);
      return Reply(Response::Error(500, "unreadable_file", "The file cannot be read."), version,
                   false);
    }
    http::async_write_header(stream_, *answer->serializer,
                             [self = this->shared_from_this(), answer](error_code ec, std::size_t) {
                               if (ec) return self->Shutdown();
                               self->SendPiece(answer);
                             });
  }

  // One piece at a time: the next is read only once the peer has taken the last.
  void SendPiece(const std::shared_ptr<FileAnswer>& answer) {
    if (answer->serializer->is_done()) {
      if (!answer->res.keep_alive()) return Shutdown();
      return Read();
    }
    if (!answer->NextPiece()) {
      base::log::Error("A file answer was cut short: the file could not be read to its end.");
      return Shutdown();
    }
    beast::get_lowest_layer(stream_).expires_after(kRequestTimeout);
    http::async_write(stream_, *answer->serializer,
                      [self = this->shared_from_this(), answer](error_code ec, std::size_t) {
                        if (ec == http::error::need_buffer) ec = {};
                        if (ec) return self->Shutdown();
                        self->SendPiece(answer);
                      });
  }

  void Shutdown() {
    error_code ignored;
    beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_send, ignored);
    beast::get_lowest_layer(stream_).close();
  }

  std::shared_ptr<HttpServer::Impl> server_;
  Stream stream_;
  std::string remote_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
};

// ---------------------------------------------------------------------------------------------
void HttpServer::Impl::Accept() {
  acceptor.async_accept(ioc, [self = shared_from_this()](error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !self->acceptor.is_open()) return;
    if (!ec) {
      error_code ignored;
      auto endpoint = socket.remote_endpoint(ignored);
      std::string remote = ignored ? "" : endpoint.address().to_string();
      socket.set_option(tcp::no_delay(true), ignored);
      beast::tcp_stream tcpStream(std::move(socket));
      if (self->ssl) {
        auto tlsStream = std::make_shared<beast::ssl_stream<beast::tcp_stream>>(
            std::move(tcpStream), *self->ssl);
        beast::get_lowest_layer(*tlsStream).expires_after(kRequestTimeout);
        tlsStream->async_handshake(asio::ssl::stream_base::server,
                                   [self, tlsStream, remote](error_code hec) {
                                     if (hec) return;  // a failed handshake only ends that peer
                                     self->StartHttp(std::move(*tlsStream), remote);
                                   });
      } else {
        self->StartHttp(std::move(tcpStream), std::move(remote));
      }
    }
    self->Accept();
  });
}

template <class Stream>
void HttpServer::Impl::StartHttp(Stream stream, std::string remote) {
  std::make_shared<HttpSession<Stream>>(shared_from_this(), std::move(stream), std::move(remote))
      ->Read();
}

// ---------------------------------------------------------------------------------------------
HttpServer::HttpServer(EventLoop& loop, const Router& router, ServerOptions options)
    : impl_(std::make_shared<Impl>(loop.impl().ioc, router, std::move(options))) {
  Impl& s = *impl_;
  if (!s.options.certificateFile.empty() && !s.options.keyFile.empty()) {
    s.ssl.emplace(asio::ssl::context::tls_server);
    s.ssl->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                       asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                       asio::ssl::context::no_tlsv1_1);
    s.ssl->use_certificate_chain_file(s.options.certificateFile.string());
    s.ssl->use_private_key_file(s.options.keyFile.string(), asio::ssl::context::pem);
  }
  error_code ec;
  tcp::endpoint endpoint(asio::ip::make_address(s.options.address, ec), s.options.port);
  if (!ec) s.acceptor.open(endpoint.protocol(), ec);
  if (!ec) s.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) s.acceptor.bind(endpoint, ec);
  if (!ec) s.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    throw std::runtime_error("cannot listen on " + s.options.address + ":" +
                             std::to_string(s.options.port) + ": " + ec.message());
  }
  asio::post(s.ioc, [impl = impl_] { impl->Accept(); });
}

HttpServer::~HttpServer() {
  error_code ignored;
  impl_->acceptor.close(ignored);
  // Each session holds the server state, so the map must let go of them or neither is freed.
  // Their last callbacks may run after the router is gone: they call no handler any more.
  auto sessions = std::move(impl_->sessions);
  impl_->sessions.clear();
  for (auto& [id, session] : sessions) session->Abandon();
}

std::uint16_t HttpServer::port() const {
  error_code ignored;
  return impl_->acceptor.local_endpoint(ignored).port();
}

bool HttpServer::tls() const {
  return impl_->ssl.has_value();
}

void HttpServer::Send(SessionId session, std::string text) {
  auto it = impl_->sessions.find(session);
  if (it != impl_->sessions.end())
    it->second->Send(std::make_shared<const std::string>(std::move(text)));
}

void HttpServer::Broadcast(const std::vector<SessionId>& sessions, std::string text) {
  const auto shared = std::make_shared<const std::string>(std::move(text));
  for (const SessionId session : sessions) {
    auto it = impl_->sessions.find(session);
    if (it != impl_->sessions.end()) it->second->Send(shared);
  }
}

void HttpServer::Close(SessionId session, std::uint16_t code) {
  auto it = impl_->sessions.find(session);
  if (it != impl_->sessions.end()) it->second->Close(code);
}

std::size_t HttpServer::OpenSessions() const {
  return impl_->sessions.size();
}

void HttpServer::Shutdown() {
  impl_->shuttingDown = true;
  error_code ignored;
  impl_->acceptor.close(ignored);
  auto sessions = impl_->sessions;  // Close may end sessions and change the map
  for (auto& [id, session] : sessions) session->Close(1001);
}

}  // namespace realm
