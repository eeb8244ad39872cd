#pragma once
// HTTP/1.1 and WebSocket listener on a loopback address, optionally TLS. One EventLoop thread
// runs every listener, handler and socket callback of the realm.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "realm/server/Router.h"
#include "realm/server/SocketHub.h"

namespace realm {

class EventLoop {
 public:
  EventLoop();
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Runs handlers on the calling thread until Stop.
  void Run();
  // Safe from any thread and from a signal-watching thread.
  void Stop();
  // Runs fn on the event thread.
  void Post(std::function<void()> fn);
  // Runs fn on the event thread every period, from one period after the call until Stop.
  void Every(std::chrono::milliseconds period, std::function<void()> fn);
  // On SIGINT or SIGTERM: runs beforeStop on the event thread (close listeners and sessions),
  // lets the close handshakes run until `settled` holds (checked every few milliseconds; for
  // example: no session open any more), for a second at most, then stops the loop.
  void StopOnSignals(std::function<void()> beforeStop, std::function<bool()> settled = {});

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

struct ServerOptions {
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;  // 0 = pick a free port
  std::size_t maxBodyBytes = 1 << 20;
  std::size_t maxFrameBytes = 4 << 20;  // a larger WebSocket frame closes its session (1009)
  // TLS when both are set: PEM certificate chain and private key.
  std::filesystem::path certificateFile;
  std::filesystem::path keyFile;
};

class HttpServer : public SocketHub {
 public:
  // Binds at once (port() is known on return); serving starts when the loop runs.
  // Throws std::runtime_error when the address cannot be bound.
  HttpServer(EventLoop& loop, const Router& router, ServerOptions options);
  ~HttpServer() override;

  std::uint16_t port() const;
  bool tls() const;

  void Send(SessionId session, std::string text) override;
  void Broadcast(const std::vector<SessionId>& sessions, std::string text) override;
  void Close(SessionId session, std::uint16_t code) override;

  // Stops accepting and closes every session (1001); their onClose callbacks run.
  void Shutdown();
  // WebSocket sessions not yet ended.
  std::size_t OpenSessions() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace realm
