#pragma once
// The certificate check of every TLS connection to the game server — the token exchange, the
// server operations and the real-time socket: accepts the server's certificate exactly when the
// hexadecimal text of its public key equals the pinned text, in either letter case. An empty pin
// accepts nothing, so a TLS server is never trusted unpinned.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

class VelmoraCertificate {
 public:
  explicit VelmoraCertificate(std::string pinnedPublicKey);

  bool ValidateCertificate(std::span<const std::uint8_t> certificateData) const;

  // A check pinned to Configuration::certificatePin as it is now, for a request or a socket.
  static std::function<bool(std::span<const std::uint8_t>)> ConfiguredCheck();
  // True for an address whose connection is made over TLS (https:// or wss://).
  static bool UsesTls(std::string_view address);

 private:
  std::string pin_;  // upper case
};

}  // namespace velmora
