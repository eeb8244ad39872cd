#pragma once
// The automation driver's listener: a plain TCP socket on 127.0.0.1 only, non-blocking, serving
// any number of local clients one request line at a time. Poll is called by the frame loop; each
// complete line is run through Dispatch and answered on the same connection, in order.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

namespace engine::driver {

class Server {
 public:
  Server();
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Listens on 127.0.0.1:port (0 picks a free port). Returns false, with `error` set, when the
  // port cannot be had.
  bool Listen(std::uint16_t port, std::string& error);
  std::uint16_t port() const;

  // Waits up to timeoutMs (0: not at all, -1: until something arrives) for connections and
  // requests, runs every complete request line that has arrived and sends the answers.
  // Returns the number of requests run.
  int Poll(int timeoutMs);

  // Sends what is still queued (used before the process ends on "quit").
  void Flush(int timeoutMs);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::driver
