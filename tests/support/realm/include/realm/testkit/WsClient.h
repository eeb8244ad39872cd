#pragma once
// A blocking WebSocket client for tests (loopback, optional TLS without verification: the test
// checks the certificate itself). Every wait has a time limit, so a test never hangs.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace realm::testkit {

class WsClient {
 public:
  // Throws std::runtime_error when the upgrade fails; the HTTP status is in the message.
  WsClient(std::uint16_t port, const std::string& target);
  ~WsClient();

  void Send(const std::string& text);
  void SendBinary(const std::string& bytes);
  // Sends a text frame without checking its bytes (to send invalid UTF-8).
  void SendRawText(const std::string& bytes);
  // The next text message, or nullopt when the session closed (see closeCode) or timed out.
  std::optional<std::string> Receive(int timeoutSeconds = 10);
  void Close(std::uint16_t code = 1000);
  // The close code the server sent, 0 while none arrived.
  std::uint16_t closeCode() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The HTTP status the server answers to an upgrade request for target.
int UpgradeStatus(std::uint16_t port, const std::string& target);

}  // namespace realm::testkit
