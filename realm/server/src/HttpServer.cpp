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
#include <boost/beast/websocket/detail/utf8_checker.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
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

// One outgoing WebSocket frame, encoded once however many sessions it is queued for.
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
// WebSocket frames as the server writes them (RFC 6455: final, unmasked) and the parts of a
// frame header it reads.
namespace frame {

constexpr std::uint8_t kContinuation = 0x0, kText = 0x1, kBinary = 0x2, kClose = 0x8, kPing = 0x9,
                       kPong = 0xA;
constexpr std::uint16_t kProtocolError = 1002, kUnsupportedData = 1003, kInvalidPayload = 1007,
                        kTooBig = 1009;

std::string Encode(std::uint8_t opcode, std::string_view payload) {
  std::string out;
  out.reserve(payload.size() + 10);
  out += static_cast<char>(0x80 | opcode);
  const std::uint64_t n = payload.size();
  if (n < 126) {
    out += static_cast<char>(n);
  } else if (n <= 0xFFFF) {
    out += static_cast<char>(126);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n & 0xFF);
  } else {
    out += static_cast<char>(127);
    for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
  }
  out += payload;
  return out;
}

std::string Close(std::uint16_t code) {
  const char payload[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return Encode(kClose, std::string_view(payload, 2));
}

}  // namespace frame

SharedText TextFrame(std::string_view text) {
  return std::make_shared<const std::string>(frame::Encode(frame::kText, text));
}

struct WsSessionBase {
  virtual ~WsSessionBase() = default;
  // Queues one encoded frame (shared with the other sessions it goes to).
  virtual void Send(SharedText frame) = 0;
  virtual void Close(std::uint16_t code) = 0;
  // Closes the socket at once and calls no handler any more (the server is going away).
  virtual void Abandon() = 0;
  // Starts writing what is queued (called by the server's flush, see ScheduleFlush).
  virtual void Flush() = 0;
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
  // Sessions with frames waiting to be written. They are written a chunk at a time, so the loop
  // reads new requests in between: a session still waiting when the next message arrives sends
  // both frames in one write.
  std::deque<std::shared_ptr<WsSessionBase>> toFlush;
  bool flushPosted = false;

  void Accept();
  template <class Stream>
  void StartHttp(Stream stream, std::string remote);

  void ScheduleFlush(std::shared_ptr<WsSessionBase> session) {
    toFlush.push_back(std::move(session));
    if (flushPosted) return;
    flushPosted = true;
    asio::post(ioc, [self = shared_from_this()] { self->FlushSome(); });
  }

  void FlushSome() {
    flushPosted = false;
    for (std::size_t n = 0; n < kFlushChunk && !toFlush.empty(); ++n) {
      auto session = std::move(toFlush.front());
      toFlush.pop_front();
      session->Flush();
    }
    if (!toFlush.empty() && !flushPosted) {
      flushPosted = true;
      asio::post(ioc, [self = shared_from_this()] { self->FlushSome(); });
    }
  }

  static constexpr std::size_t kFlushChunk = 128;
};

// ---------------------------------------------------------------------------------------------
// One WebSocket session after the upgrade. Beast answers the upgrade; the frames are read and
// written here, so a frame is encoded once for every session it goes to and the frames queued
// for a session leave in one write. Every write on the connection (data, pong, ping, close)
// goes through the one queue.
template <class Stream>
class WsSession : public WsSessionBase, public std::enable_shared_from_this<WsSession<Stream>> {
 public:
  WsSession(std::shared_ptr<HttpServer::Impl> server, Stream&& stream, SessionId id,
            const SocketHandler& handler, Request upgrade)
      : server_(std::move(server)),
        ws_(std::move(stream)),
        timer_(server_->ioc),
        id_(id),
        handler_(handler),
        upgrade_(std::move(upgrade)) {}

  void Start(BeastRequest req) {
    if constexpr (!std::is_same_v<Stream, PlainSocket>)
      beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = kHandshakeTimeout;
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    ws_.set_option(timeouts);
    ws_.async_accept(req, [self = this->shared_from_this()](error_code ec) { self->OnAccept(ec); });
  }

  void Send(SharedText frame) override {
    if (closed_ || closing_ || closeSent_ || !frame) return;
    Queue(std::move(frame));
  }

  void Close(std::uint16_t code) override {
    if (closed_ || closing_ || closeSent_) return;
    closing_ = true;
    closeCode_ = code;
    if (queue_.empty() && writing_ == 0) SendClose(code, false);
  }

  void Abandon() override {
    closed_ = true;
    timer_.cancel();
    CloseTransport(beast::get_lowest_layer(ws_));
  }

  void Flush() override {
    flushPending_ = false;
    if (!closed_) Write();
  }

 private:
  static constexpr auto kHandshakeTimeout = std::chrono::seconds(30);
  static constexpr auto kPingAfter = std::chrono::seconds(30);  // of silence from the peer
  static constexpr auto kDropAfter = std::chrono::seconds(60);
  static constexpr auto kCloseWait = std::chrono::seconds(5);  // for the peer's close reply
  static constexpr auto kTick = std::chrono::seconds(5);
  static constexpr std::size_t kMaxFramesPerWrite = 64;
  static constexpr std::size_t kReadPiece = 16 * 1024;

  using Clock = std::chrono::steady_clock;

  void OnAccept(error_code ec) {
    if (closed_) return;
    if (ec) {
      // Never opened: no onOpen, so no onClose either.
      server_->sessions.erase(id_);
      return;
    }
    opened_ = true;
    heard_ = Clock::now();
    Invoke([&] {
      if (handler_.onOpen) handler_.onOpen(id_, upgrade_);
    });
    Read();
    Tick();
  }

  // ---- reading ----
  void Read() {
    ws_.next_layer().async_read_some(
        buffer_.prepare(kReadPiece),
        [self = this->shared_from_this()](error_code ec, std::size_t n) {
          self->buffer_.commit(n);
          self->OnRead(ec);
        });
  }

  void OnRead(error_code ec) {
    if (closed_) return;
    if (ec) return Finish(ec);
    heard_ = Clock::now();
    pinged_ = false;
    while (!closed_ && Skip() && ParseFrame()) {
    }
    if (!closed_) Read();
  }

  // Passes over the rest of a refused frame; false while more of it is to come.
  bool Skip() {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(skip_, buffer_.size()));
    buffer_.consume(n);
    skip_ -= n;
    return skip_ == 0;
  }

  // Handles the first whole frame in the buffer; false when more bytes are needed (or the
  // session is ending).
  bool ParseFrame() {
    const auto* p = static_cast<const unsigned char*>(buffer_.data().data());
    const std::size_t size = buffer_.size();
    if (size < 2) return false;
    const bool fin = (p[0] & 0x80) != 0;
    const std::uint8_t opcode = p[0] & 0x0F;
    const bool masked = (p[1] & 0x80) != 0;
    std::uint64_t length = p[1] & 0x7F;
    std::size_t header = 2;
    if (length == 126) {
      if (size < 4) return false;
      length = (std::uint64_t{p[2]} << 8) | p[3];
      header = 4;
    } else if (length == 127) {
      if (size < 10) return false;
      length = 0;
      for (int i = 0; i < 8; ++i) length = (length << 8) | p[2 + i];
      header = 10;
    }
    header += 4;  // the mask
    const bool control = opcode >= 0x8;
    if ((p[0] & 0x70) != 0 || !masked || (control && (!fin || length > 125)) ||
        (opcode > frame::kBinary && opcode < frame::kClose) || opcode > frame::kPong)
      return Refuse(frame::kProtocolError, header + length);
    const std::size_t max = server_->options.maxFrameBytes;
    if (!control && (length > max || message_.size() > max - length))
      return Refuse(frame::kTooBig, header + length);
    if (size < header + length) {
      buffer_.reserve(header + length);  // p is not used past this point
      return false;
    }
    std::string payload(reinterpret_cast<const char*>(p) + header, length);
    const unsigned char* mask = p + header - 4;
    for (std::size_t i = 0; i < payload.size(); ++i)
      payload[i] = static_cast<char>(payload[i] ^ mask[i % 4]);
    buffer_.consume(header + length);
    return control ? OnControl(opcode, std::move(payload)) : OnData(opcode, fin, payload);
  }

  bool OnControl(std::uint8_t opcode, std::string payload) {
    if (opcode == frame::kPing) {
      if (!closeSent_)
        Queue(std::make_shared<const std::string>(frame::Encode(frame::kPong, payload)));
      return true;
    }
    if (opcode == frame::kPong) return true;
    // The peer's close: the answer to ours ends the session; otherwise it is echoed first.
    if (payload.size() == 1) return Refuse(frame::kProtocolError, 0);
    if (closeSent_) {
      CloseTransport(beast::get_lowest_layer(ws_));
      return false;
    }
    const std::uint16_t code =
        payload.size() >= 2
            ? static_cast<std::uint16_t>((static_cast<unsigned char>(payload[0]) << 8) |
                                         static_cast<unsigned char>(payload[1]))
            : 1000;
    SendClose(code, true);
    return false;
  }

  bool OnData(std::uint8_t opcode, bool fin, const std::string& payload) {
    if (closing_ || closeSent_) return true;  // ending: data is passed over
    if (opcode == frame::kContinuation) {
      if (!inMessage_) return Refuse(frame::kProtocolError, 0);
    } else {
      if (inMessage_) return Refuse(frame::kProtocolError, 0);
      inMessage_ = true;
      binary_ = opcode == frame::kBinary;
    }
    if (!binary_) message_ += payload;
    if (!fin) return true;
    inMessage_ = false;
    std::string text = std::move(message_);
    message_.clear();
    // Binary messages are not part of the protocol.
    if (binary_) return Refuse(frame::kUnsupportedData, 0);
    if (!websocket::detail::check_utf8(text.data(), text.size()))
      return Refuse(frame::kInvalidPayload, 0);
    Invoke([&] {
      if (handler_.onText) handler_.onText(id_, text);
    });
    return true;
  }

  // Starts the close handshake for a fault of the peer; `frameBytes` of the buffer (the refused
  // frame, whole) are passed over and reading goes on, in step, for the peer's close reply.
  bool Refuse(std::uint16_t code, std::uint64_t frameBytes) {
    skip_ = frameBytes;
    message_.clear();
    inMessage_ = false;
    Close(code);
    return true;
  }

  // ---- writing ----
  void Queue(SharedText frame) {
    queuedBytes_ += frame->size();
    if (queuedBytes_ > kMaxQueuedBytes) {
      base::log::Warning("Socket session {} does not read its messages; dropping it.", id_);
      CloseTransport(beast::get_lowest_layer(ws_));
      return;
    }
    queue_.push_back(std::move(frame));
    if (writing_ == 0 && !flushPending_) {
      flushPending_ = true;
      server_->ScheduleFlush(this->shared_from_this());
    }
  }

  void Write() {
    if (writing_ > 0 || queue_.empty()) return;
    pieces_.clear();
    for (const SharedText& f : queue_) {
      if (pieces_.size() == kMaxFramesPerWrite) break;
      pieces_.push_back(asio::buffer(*f));
    }
    writing_ = pieces_.size();
    asio::async_write(
        ws_.next_layer(), pieces_,
        [self = this->shared_from_this()](error_code ec, std::size_t) { self->OnWrite(ec); });
  }

  void OnWrite(error_code ec) {
    if (closed_) return;
    if (ec) {
      CloseTransport(beast::get_lowest_layer(ws_));  // the pending read ends the session
      return;
    }
    for (; writing_ > 0; --writing_) {
      queuedBytes_ -= queue_.front()->size();
      queue_.pop_front();
    }
    if (!queue_.empty()) return Write();
    if (shutdownAfterWrite_) return CloseTransport(beast::get_lowest_layer(ws_));
    if (closing_ && !closeSent_) SendClose(closeCode_, false);
  }

  // Queues the close frame; nothing is written after it. `answer`: it answers the peer's close,
  // so the connection ends once it is written; else the peer's reply is awaited.
  void SendClose(std::uint16_t code, bool answer) {
    Queue(std::make_shared<const std::string>(frame::Close(code)));
    closeSent_ = true;
    shutdownAfterWrite_ = answer;
    closeSentAt_ = Clock::now();
  }

  // ---- time ----
  void Tick() {
    timer_.expires_after(kTick);
    timer_.async_wait([self = this->shared_from_this()](error_code ec) {
      if (ec || self->closed_) return;
      self->OnTick();
    });
  }

  void OnTick() {
    const auto now = Clock::now();
    if ((closeSent_ && now - closeSentAt_ >= kCloseWait) || now - heard_ >= kDropAfter) {
      CloseTransport(beast::get_lowest_layer(ws_));  // gone silent: the pending read ends it
      return;
    }
    if (!pinged_ && !closeSent_ && now - heard_ >= kPingAfter) {
      pinged_ = true;
      Queue(std::make_shared<const std::string>(frame::Encode(frame::kPing, "")));
    }
    Tick();
  }

  void Finish(error_code ec) {
    if (closed_) return;
    closed_ = true;
    timer_.cancel();
    // Peers that close, vanish or go silent are ordinary; protocol faults are worth a line.
    if (ec != asio::error::operation_aborted && ec != asio::error::eof &&
        ec != asio::error::connection_reset && ec != asio::error::bad_descriptor &&
        ec != asio::ssl::error::stream_truncated) {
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
  websocket::stream<Stream> ws_;  // answers the upgrade; its next layer carries the frames
  asio::steady_timer timer_;
  SessionId id_;
  const SocketHandler& handler_;
  Request upgrade_;
  beast::flat_buffer buffer_;
  std::string message_;  // the text message being assembled from its frames
  bool inMessage_ = false;
  bool binary_ = false;
  std::uint64_t skip_ = 0;  // bytes of a refused frame still to pass over
  std::deque<SharedText> queue_;
  std::vector<asio::const_buffer> pieces_;
  std::size_t writing_ = 0;  // frames at the front of the queue being written
  std::size_t queuedBytes_ = 0;
  bool flushPending_ = false;
  bool opened_ = false;
  bool closing_ = false;  // a close was asked; it follows the queued frames
  bool closeSent_ = false;
  bool shutdownAfterWrite_ = false;
  bool closed_ = false;
  bool pinged_ = false;
  std::uint16_t closeCode_ = 1000;
  Clock::time_point heard_{};
  Clock::time_point closeSentAt_{};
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
  impl_->toFlush.clear();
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
  if (it != impl_->sessions.end()) it->second->Send(TextFrame(text));
}

void HttpServer::Broadcast(const std::vector<SessionId>& sessions, std::string text) {
  const SharedText shared = TextFrame(text);  // encoded once for all of them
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
