/*
 * Runs a WebSocket client on a private io_context that advances only inside Dispatch, so network
 * handlers and user callbacks run on the thread that calls it. A link takes the connection through
 * lookup, connect, TLS for wss, and the WebSocket handshake, then keeps a read loop going. Results
 * go into the core's event queue, which Dispatch empties into the user's handlers after polling.
 * The core's state is shared by both sides: once it is Closed, handlers that still arrive return
 * without effect.
 */
#include "engine/net/WebSocket.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <cctype>
#include <deque>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "TlsVerify.h"
#include "engine/log/Log.h"

namespace engine::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// Bytes taken from the socket per read; a message is assembled from as many reads as it needs.
constexpr std::size_t kReadChunk = 64 * 1024;
// Codes handed to OnClose. 1005 stands for a close frame that carried no code and is not itself
// sent in a frame.
constexpr int kInvalidPayload = 1007;
constexpr int kProtocolError = 1002;
constexpr int kNoStatusReceived = 1005;

// The host is kept without IPv6 brackets, as the resolver needs it, while hostHeader keeps the
// authority as written.
struct Address {
  bool secure = false;
  std::string host;
  std::string port;
  std::string target;
  std::string hostHeader;
};

std::string Lower(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters: tolower is undefined for negative char values.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::optional<Address> ParseAddress(std::string_view url) {
  Address a;
  const auto schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return std::nullopt;
  const std::string scheme = Lower(url.substr(0, schemeEnd));
  if (scheme == "wss") {
    a.secure = true;
  } else if (scheme != "ws") {
    return std::nullopt;
  }
  std::string_view rest = url.substr(schemeEnd + 3);
  const auto authorityEnd = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, authorityEnd);
  a.target = authorityEnd == std::string_view::npos ? "/" : std::string(rest.substr(authorityEnd));
  if (const auto fragment = a.target.find('#'); fragment != std::string::npos) {
    a.target.resize(fragment);
  }
  if (a.target.empty() || a.target.front() != '/') a.target.insert(0, "/");
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;

  std::string_view portText;
  if (authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    a.host = std::string(authority.substr(1, close - 1));
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      portText = after.substr(1);
    }
  } else {
    const auto colon = authority.rfind(':');
    // Without a colon the position is npos, so substr takes the whole authority.
    a.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
  }
  if (a.host.empty()) return std::nullopt;
  if (!portText.empty()) {
    // Five digits at most keeps stoi from overflowing; 99999 gets this far and is then refused by
    // the range test.
    if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(),
                                            [](unsigned char c) { return std::isdigit(c); })) {
      return std::nullopt;
    }
    if (std::stoi(std::string(portText)) > 65535) return std::nullopt;
  }
  // "host:" with nothing after the colon also takes the scheme's default port.
  a.port = portText.empty() ? (a.secure ? "443" : "80") : std::string(portText);
  a.hostHeader = std::string(authority);
  return a;
}

bool IsIpLiteral(const std::string& host) {
  error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

struct OpenEvent {};
struct ErrorEvent {
  std::string text;
};
struct MessageEvent {
  std::string text;
};
struct CloseEvent {
  int code;
};
using Event = std::variant<OpenEvent, ErrorEvent, MessageEvent, CloseEvent>;

}  // namespace

namespace detail {

// Hides the stream type, so the core can hold a plain or a TLS connection through one pointer.
class Link {
 public:
  virtual ~Link() = default;
  virtual void Start() = 0;
  virtual void Send(std::string text) = 0;
  virtual void Close(int code) = 0;
  virtual void Abort() = 0;
};

// State shared by the public object and its link. The link writes outcomes here, and WebSocket
// reads them in Dispatch.
struct WebSocketCore {
  // Declared first so it outlives the link: pending handlers are destroyed with it, not run.
  asio::io_context io;
  std::string url;
  WebSocket::Options options;
  Address address;
  WebSocket::State state = WebSocket::State::Closed;
  bool started = false;
  // Filled by the link and by Connect and Abort; no user handler runs at the moment of a push.
  std::vector<Event> events;
  // Set only for wss, and before the link, whose stream is built from it.
  std::optional<asio::ssl::context> tls;
  std::unique_ptr<Link> link;

  void Push(Event event) { events.push_back(std::move(event)); }

  // The one end of the connection: state Closed and exactly one OnClose.
  void Finish(int code) {
    if (state == WebSocket::State::Closed) return;
    state = WebSocket::State::Closed;
    Push(CloseEvent{code});
  }

  // Queues the error ahead of the close, so OnError runs before OnClose. After the connection has
  // ended it does nothing, which keeps late failures quiet.
  void Fail(std::string text, int code = WebSocket::kAbnormalClosure) {
    if (state == WebSocket::State::Closed) return;
    Push(ErrorEvent{std::move(text)});
    Finish(code);
  }

  std::string Peer() const { return address.host + ":" + address.port; }
};

}  // namespace detail

namespace {

using detail::WebSocketCore;
using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// One connection over either stream type. Its completion handlers capture a bare this, which holds
// because the core owns both the link and the io_context that runs them, and Dispatch calls the
// event handlers only after polling has returned.
template <class Stream>
class LinkOf final : public detail::Link {
 public:
  static constexpr bool kSecure = std::is_same_v<Stream, TlsStream>;

  explicit LinkOf(WebSocketCore& core) : core_(core), ws_(MakeStream(core)), resolver_(core.io) {}

  void Start() override {
    resolver_.async_resolve(core_.address.host, core_.address.port,
                            [this](error_code ec, tcp::resolver::results_type results) {
                              OnResolved(ec, std::move(results));
                            });
  }

  // Beast allows one write at a time, so a text sent during a write waits in the outbox and
  // OnWritten picks it up.
  void Send(std::string text) override {
    outbox_.push_back(std::move(text));
    if (!writing_) WriteNext();
  }

  // With a write in flight the close waits for the outbox to drain: if three texts are queued, all
  // three are written before the close frame.
  void Close(int code) override {
    closeCode_ = code;
    if (!writing_) StartClose();
  }

  // Makes pending operations end with an error. WebSocket::Abort marks the state Closed before the
  // next poll, so their handlers return early instead of reporting a failure.
  void Abort() override {
    resolver_.cancel();
    error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

 private:
  // The TLS branch dereferences core.tls, so the context must exist before the link is
  // constructed.
  static websocket::stream<Stream> MakeStream(WebSocketCore& core) {
    if constexpr (kSecure) {
      return websocket::stream<Stream>(core.io, *core.tls);
    } else {
      return websocket::stream<Stream>(core.io);
    }
  }

  bool Closed() const { return core_.state == WebSocket::State::Closed; }

  void OnResolved(error_code ec, tcp::resolver::results_type results) {
    // Abort may have ended the connection while the lookup was pending. The later handlers test
    // this for the same reason.
    if (Closed()) return;
    if (ec) {
      core_.Fail("could not look up the server " + core_.address.host + ": " + ec.message());
      return;
    }
    // One deadline covers connect and TLS together: with a 10 s openTimeout, a connect that takes
    // 4 s leaves 6 s for the TLS handshake.
    beast::get_lowest_layer(ws_).expires_after(core_.options.openTimeout);
    beast::get_lowest_layer(ws_).async_connect(
        results, [this](error_code e, const tcp::endpoint&) { OnConnected(e); });
  }

  void OnConnected(error_code ec) {
    if (Closed()) return;
    if (ec) {
      core_.Fail("could not connect to " + core_.Peer() + ": " + ec.message());
      return;
    }
    // Messages are small and each one matters now: none waits for the last one's acknowledgement.
    error_code ignored;
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
    if constexpr (kSecure) {
      StartTls();
    } else {
      StartHandshake();
    }
  }

  void StartTls() {
    SSL* ssl = ws_.next_layer().native_handle();
    const std::string& host = core_.address.host;
    // The server name extension carries host names only, so literal addresses skip it.
    if (!IsIpLiteral(host) && SSL_set_tlsext_host_name(ssl, host.c_str()) != 1) {
      core_.Fail("could not set the TLS server name for " + host);
      return;
    }
    if (core_.options.certificateCheck) {
      // verify_peer is what makes a false return from the callback end the handshake.
      ws_.next_layer().set_verify_mode(asio::ssl::verify_peer);
      ws_.next_layer().set_verify_callback([this](bool, asio::ssl::verify_context& ctx) {
        const bool accepted =
            detail::VerifyLeafWithCheck(ctx.native_handle(), core_.options.certificateCheck);
        // Remembered because the TLS error alone would not tell OnTls that the check was the
        // cause.
        if (!accepted) refusedByCheck_ = true;
        return accepted;
      });
    } else {
      ws_.next_layer().set_verify_mode(asio::ssl::verify_peer);
      // Without a custom check, the chain must lead to a system root loaded in Connect and the
      // certificate must match the host.
      ws_.next_layer().set_verify_callback(asio::ssl::host_name_verification(host));
    }
    ws_.next_layer().async_handshake(asio::ssl::stream_base::client,
                                     [this](error_code e) { OnTls(e); });
  }

  void OnTls(error_code ec) {
    if (Closed()) return;
    if (ec) {
      core_.Fail(refusedByCheck_
                     ? "the certificate of " + core_.Peer() +
                           " was refused by the certificate check"
                     : "TLS handshake with " + core_.Peer() + " failed: " + ec.message());
      return;
    }
    StartHandshake();
  }

  void StartHandshake() {
    // The WebSocket stream keeps its own timer from here on. Left running, the connect deadline
    // would later cut off a healthy connection.
    beast::get_lowest_layer(ws_).expires_never();
    ws_.read_message_max(0);  // the size limit is enforced per message in OnRead, without closing
    // The first value bounds the opening handshake; none() means no idle limit, and false means no
    // keep-alive pings.
    ws_.set_option(websocket::stream_base::timeout{core_.options.openTimeout,
                                                   websocket::stream_base::none(), false});
    ws_.async_handshake(core_.address.hostHeader, core_.address.target,
                        [this](error_code e) { OnHandshake(e); });
  }

  void OnHandshake(error_code ec) {
    if (Closed()) return;
    if (ec) {
      core_.Fail("WebSocket handshake with " + core_.Peer() + " failed: " + ec.message());
      return;
    }
    // Beast uses this same handshake timeout for the closing handshake, so it is switched to
    // closeTimeout once the connection is open.
    ws_.set_option(websocket::stream_base::timeout{core_.options.closeTimeout,
                                                   websocket::stream_base::none(), false});
    // The state can only be Connecting here, because Close aborts a connection that is not yet
    // open.
    core_.state = WebSocket::State::Open;
    core_.Push(OpenEvent{});
    ReadNext();
  }

  // One read is outstanding at a time, and each piece is appended to buffer_ until the message is
  // complete.
  void ReadNext() {
    ws_.async_read_some(buffer_, kReadChunk, [this](error_code ec, std::size_t) { OnRead(ec); });
  }

  void OnRead(error_code ec) {
    if (Closed()) return;
    if (ec) {
      OnReadFailed(ec);
      return;
    }
    // The flag sticks until the message ends, so later pieces are discarded too. With a limit of
    // 100000, two reads of 65536 bytes reach 131072 and set it; a message of exactly 100000 bytes
    // passes.
    if (buffer_.size() > core_.options.maxMessageBytes) oversize_ = true;
    if (oversize_) buffer_.clear();
    if (ws_.is_message_done()) DeliverMessage();
    ReadNext();
  }

  // A dropped message is reported through OnError while the connection stays open. Size is tested
  // first, so an oversized binary message is reported as too large.
  void DeliverMessage() {
    if (oversize_) {
      core_.Push(ErrorEvent{"a message larger than " +
                            std::to_string(core_.options.maxMessageBytes) + " bytes was dropped"});
    } else if (ws_.got_binary()) {
      core_.Push(ErrorEvent{"a binary message was dropped; only text messages are read"});
    } else {
      core_.Push(MessageEvent{beast::buffers_to_string(buffer_.data())});
    }
    oversize_ = false;
    buffer_.clear();
  }

  void OnReadFailed(error_code ec) {
    if (ec == websocket::error::closed) {
      const int code = ws_.reason().code;
      // A server close with 1001 reaches OnClose as 1001. If this read sees the close frame before
      // async_close completes, OnCloseDone finds the state Closed and adds nothing.
      core_.Finish(code == websocket::close_code::none ? kNoStatusReceived : code);
    } else if (ec == websocket::error::bad_frame_payload) {
      core_.Fail("a text message that is not valid UTF-8 arrived; the connection was closed",
                 kInvalidPayload);
    } else if (ec == websocket::condition::protocol_violation) {
      core_.Fail("the server broke the WebSocket protocol: " + ec.message(), kProtocolError);
    } else if (core_.state == WebSocket::State::Closing) {
      // The closing handshake reports the outcome.
    } else {
      // A lost connection is logged and ends with OnClose alone; Fail is not used, so OnError
      // stays silent.
      engine::log::Info("WebSocket connection to {} lost: {}", core_.Peer(), ec.message());
      core_.Finish(WebSocket::kAbnormalClosure);
    }
  }

  void WriteNext() {
    if (outbox_.empty() || Closed()) {
      // The outbox is drained, so a close that waited for it can start now.
      if (closeCode_ && !Closed()) StartClose();
      return;
    }
    writing_ = true;
    ws_.text(true);
    // The stream reads straight from this string, so it has to stay in the outbox until OnWritten.
    ws_.async_write(asio::buffer(outbox_.front()),
                    [this](error_code ec, std::size_t) { OnWritten(ec); });
  }

  void OnWritten(error_code ec) {
    writing_ = false;
    if (ec) {
      // The pending read sees the same failure and reports it.
      outbox_.clear();
      return;
    }
    outbox_.pop_front();
    WriteNext();
  }

  void StartClose() {
    // The close frame is sent once, even if both Close and WriteNext get here.
    if (closing_ || !closeCode_) return;
    closing_ = true;
    const int code = *closeCode_;
    ws_.async_close(websocket::close_reason(static_cast<std::uint16_t>(code)),
                    [this, code](error_code ec) { OnCloseDone(ec, code); });
  }

  void OnCloseDone(error_code ec, int code) {
    if (Closed()) return;
    if (ec) {
      engine::log::Info("WebSocket closing handshake with {} did not complete: {}", core_.Peer(),
                        ec.message());
      error_code ignored;
      beast::get_lowest_layer(ws_).socket().close(ignored);
      core_.Finish(WebSocket::kAbnormalClosure);
      return;
    }
    // The server's code wins over ours: after sending 1000, an answer of 1001 gives OnClose 1001,
    // and an answer without a code gives 1000.
    const int answered = ws_.reason().code;
    core_.Finish(answered == websocket::close_code::none ? code : answered);
  }

  WebSocketCore& core_;
  websocket::stream<Stream> ws_;
  tcp::resolver resolver_;
  beast::flat_buffer buffer_;
  // A deque, because adding at the back leaves the text being written at its address.
  std::deque<std::string> outbox_;
  // Holds a value once Close has been asked for, even while writes still delay it.
  std::optional<int> closeCode_;
  bool writing_ = false;
  bool closing_ = false;
  bool oversize_ = false;
  bool refusedByCheck_ = false;
};

}  // namespace

// Only stores its arguments; no network work starts before Connect.
WebSocket::WebSocket(std::string url, Options options)
    : core_(std::make_unique<detail::WebSocketCore>()) {
  core_->url = std::move(url);
  core_->options = std::move(options);
}

// Queues no close event: pending network handlers and undelivered events are discarded with the
// core, so OnClose is not called.
WebSocket::~WebSocket() {
  if (core_->link) core_->link->Abort();
}

// Failures found here are queued like any other and reach the handlers at the next Dispatch, not
// during this call.
void WebSocket::Connect() {
  // The flag is not reset after a close, so one object makes a single connection attempt.
  if (core_->started) {
    engine::log::Warning("WebSocket to {} is already connecting or connected", core_->url);
    return;
  }
  core_->started = true;
  // Must come before the first Fail, which ignores a socket that is still in its initial Closed
  // state.
  core_->state = State::Connecting;
  const auto address = ParseAddress(core_->url);
  if (!address) {
    core_->Fail("\"" + core_->url + "\" is not a ws:// or wss:// address");
    return;
  }
  core_->address = *address;
  if (address->secure) {
    core_->tls.emplace(asio::ssl::context::tls_client);
    // These options leave TLS 1.2 and newer.
    core_->tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                            asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                            asio::ssl::context::no_tlsv1_1);
    error_code ec;
    core_->tls->set_default_verify_paths(ec);
    // Missing system roots matter only when no custom check replaces the chain's verdict.
    if (ec && !core_->options.certificateCheck) {
      core_->Fail("the system's trusted certificates could not be loaded: " + ec.message());
      return;
    }
    core_->link = std::make_unique<LinkOf<TlsStream>>(*core_);
  } else {
    core_->link = std::make_unique<LinkOf<PlainStream>>(*core_);
  }
  core_->link->Start();
}

// True means the text was handed to the link, not that the server received it.
bool WebSocket::SendText(std::string text) {
  if (core_->state != State::Open || !core_->link) return false;
  core_->link->Send(std::move(text));
  return true;
}

void WebSocket::Close(int code) {
  // There is no WebSocket session to close yet, so the code is unused and OnClose gets
  // kAbnormalClosure.
  if (core_->state == State::Connecting) {
    Abort();
    return;
  }
  if (core_->state != State::Open || !core_->link) return;
  // From here SendText refuses new texts, while those already queued still go out and incoming
  // messages are still read.
  core_->state = State::Closing;
  core_->link->Close(code);
}

// The close event joins the end of the queue, so events that arrived earlier are still delivered
// before it.
void WebSocket::Abort() {
  if (core_->state == State::Closed) return;
  if (core_->link) core_->link->Abort();
  core_->Finish(kAbnormalClosure);
}

WebSocket::State WebSocket::GetState() const {
  return core_->state;
}

const std::string& WebSocket::Url() const {
  return core_->url;
}

void WebSocket::Dispatch() {
  // poll stops the context when it runs out of work, and a stopped context would run nothing on
  // later calls.
  if (core_->io.stopped()) core_->io.restart();
  core_->io.poll();
  if (core_->events.empty()) return;

  std::vector<Event> events;
  // Handlers may call Abort or Connect, which push events. Taking the batch out first keeps this
  // loop's iterators valid; new events wait for the next Dispatch.
  events.swap(core_->events);
  const std::weak_ptr<bool> alive = alive_;
  for (auto& event : events) {
    // Handlers are copied so that one which destroys this socket does not destroy itself mid-call.
    if (auto* open = std::get_if<OpenEvent>(&event)) {
      (void)open;
      if (auto handler = OnOpen) handler();
    } else if (auto* error = std::get_if<ErrorEvent>(&event)) {
      if (auto handler = OnError) handler(error->text);
    } else if (auto* message = std::get_if<MessageEvent>(&event)) {
      if (auto handler = OnMessage) handler(message->text);
    } else if (auto* close = std::get_if<CloseEvent>(&event)) {
      if (auto handler = OnClose) handler(close->code);
    }
    // If the handler destroyed this socket, its members are gone and the rest of the batch is
    // dropped.
    if (alive.expired()) return;
  }
}

const char* ToString(WebSocket::State state) {
  switch (state) {
    case WebSocket::State::Connecting:
      return "Connecting";
    case WebSocket::State::Open:
      return "Open";
    case WebSocket::State::Closing:
      return "Closing";
    case WebSocket::State::Closed:
      return "Closed";
  }
  // Reached only by a value outside the enumerators.
  return "Unknown";
}

}  // namespace engine::net
