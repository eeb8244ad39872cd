#pragma once
// A recording HTTP/1.1 peer for tests and benchmarks: listens on 127.0.0.1 (ephemeral port) on its
// own thread, keeps every request byte for byte, and answers from a handler. Optional TLS with a
// test identity. Keep-alive connections are served until the client closes them.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TestIdentity.h"

namespace velmora_test {

struct SeenRequest {
  std::string raw;  // request line, headers and body exactly as received
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent
  std::string body;

  // First value of a header, name compared without letter case.
  std::optional<std::string> Header(const std::string& name) const;
};

struct PeerAnswer {
  int status = 200;
  std::string body;
  bool chunked = false;  // no Content-Length, one chunk
};

class HttpPeer {
 public:
  // Runs on the peer's thread. An empty optional holds the answer until ReleaseHeld().
  using Handler = std::function<std::optional<PeerAnswer>(const SeenRequest&)>;

  explicit HttpPeer(Handler handler, const TestIdentity* tls = nullptr);
  ~HttpPeer();
  HttpPeer(const HttpPeer&) = delete;
  HttpPeer& operator=(const HttpPeer&) = delete;

  std::string BaseUrl() const;  // http(s)://127.0.0.1:PORT
  std::vector<SeenRequest> Seen() const;
  std::size_t SeenCount() const;
  std::size_t HeldCount() const;
  void ReleaseHeld(PeerAnswer answer);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace velmora_test
