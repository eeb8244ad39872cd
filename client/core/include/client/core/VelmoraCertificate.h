#pragma once
// The certificate check of the token exchange: accepts the game server's certificate exactly
// when the hexadecimal text of its public key equals the pinned text, letter case aside (the
// same comparison as Configuration::CertificatePinCheck()). An empty pin accepts nothing, so a
// TLS server is never trusted unpinned.
#include <cstdint>
#include <span>
#include <string>

namespace velmora {

class VelmoraCertificate {
 public:
  explicit VelmoraCertificate(std::string pinnedPublicKey);

  bool ValidateCertificate(std::span<const std::uint8_t> certificateData) const;

 private:
  std::string pin_;
};

}  // namespace velmora
