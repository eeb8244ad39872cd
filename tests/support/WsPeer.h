#pragma once
// A scripted WebSocket server for tests: listens on 127.0.0.1 (ephemeral port) on its own thread,
// takes one connection at a time and records what it sees. Commands run on the peer's thread in
// the order they are given. Optional TLS with a test identity.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestIdentity.h"

namespace velmora_test {

struct WsPeerOptions {
  const TestIdentity* tls = nullptr;
  // After the opening handshake the peer reads nothing, so it never answers a close or a ping.
  bool silent = false;
};

class WsPeer {
 public:
  explicit WsPeer(WsPeerOptions options = {});
  ~WsPeer();
  WsPeer(const WsPeer&) = delete;
  WsPeer& operator=(const WsPeer&) = delete;

  std::string Url(const std::string& path = "/test") const;  // ws(s)://127.0.0.1:PORT/path

  void SendText(std::string text);
  void SendBinary(std::string bytes);
  void Ping();
  void Close(std::uint16_t code);
  // Drops the TCP connection without a closing handshake.
  void Kill();

  bool Connected() const;
  std::string Target() const;  // request target of the last opening handshake
  std::vector<std::string> Received() const;
  int Pongs() const;
  // Code of the close frame the client sent, once one arrived.
  std::optional<int> ClientCloseCode() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace velmora_test
