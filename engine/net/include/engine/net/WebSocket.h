#pragma once
// A ws:// or wss:// client connection. One object is one connection: create it for an address,
// Connect() once, and create a new object to connect again.
//
// Threading: the socket has no thread of its own (Asio may resolve host names on its internal
// resolver thread). Its I/O advances only inside Dispatch(), which the owner calls once per frame
// on the main thread; every handler below is invoked from Dispatch() on that thread, in the order
// the events happened. A handler may destroy the socket; the rest of that Dispatch() is skipped.
//
// A read is always pending while the connection is open, which is what answers the peer's pings.
// Events:
//  - OnOpen once the opening handshake has completed.
//  - OnError(text) for failures worth a log line: the connection could not be made (followed by
//    OnClose), a message was dropped (binary, or larger than Options::maxMessageBytes; the
//    connection stays open), or the peer broke the protocol (followed by OnClose).
//  - OnClose(code) exactly once after Connect(): the close code of the closing handshake, or 1006
//    when the connection ended without one (peer vanished, reset, refused, Abort(), closing
//    handshake timed out); 1007 after a text message that was not valid UTF-8.
//  - OnMessage(text) for each complete text message.
// Destroying the socket drops the connection without further events.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/net/CertificateCheck.h"

namespace engine::net {

namespace detail {
struct WebSocketCore;
}

struct WebSocketOptions {
  std::size_t maxMessageBytes = 4 * 1024 * 1024;
  // Name lookup, TCP connect, TLS and the opening handshake together.
  std::chrono::milliseconds openTimeout{30000};
  // How long Close() waits for the peer to answer the closing handshake.
  std::chrono::milliseconds closeTimeout{5000};
  // wss only; see CertificateCheck.h.
  CertificateCheck certificateCheck;
};

class WebSocket {
 public:
  enum class State { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

  using Options = WebSocketOptions;

  static constexpr int kNormalClosure = 1000;
  static constexpr int kAbnormalClosure = 1006;

  explicit WebSocket(std::string url, Options options = {});
  ~WebSocket();
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  std::function<void()> OnOpen;
  std::function<void(const std::string& error)> OnError;
  std::function<void(int code)> OnClose;
  std::function<void(const std::string& text)> OnMessage;

  // Starts connecting; the state is Connecting until OnOpen or OnClose. A second call is ignored.
  void Connect();
  // Queues a text frame. False (nothing queued) unless the state is Open.
  bool SendText(std::string text);
  // Closing handshake after the queued texts have gone out. While connecting, the same as Abort().
  void Close(int code = kNormalClosure);
  // Drops the connection at once; reported as OnClose(1006) by the next Dispatch().
  void Abort();

  State GetState() const;
  const std::string& Url() const;

  // Runs the socket's pending I/O without blocking and delivers the resulting events.
  void Dispatch();

 private:
  std::unique_ptr<detail::WebSocketCore> core_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

const char* ToString(WebSocket::State state);

}  // namespace engine::net
