/*
 * Decides whether a server certificate is accepted by comparing its public key with a pinned one.
 * The constructor normalizes the pin once, and validation changes no state. Each refusal logs its
 * own reason.
 */
#include "client/core/VelmoraCertificate.h"

#include <algorithm>
#include <cctype>

#include "engine/log/Log.h"
#include "engine/net/CertificateCheck.h"

namespace velmora {

VelmoraCertificate::VelmoraCertificate(std::string pinnedPublicKey)
    : pin_(std::move(pinnedPublicKey)) {
  // A pin given as "ab3f" is kept as "AB3F". The unsigned char parameter matters because toupper
  // is undefined for negative char values other than EOF.
  std::transform(pin_.begin(), pin_.end(), pin_.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
}

bool VelmoraCertificate::ValidateCertificate(std::span<const std::uint8_t> certificateData) const {
  const auto key = engine::net::PublicKeyHex(certificateData);
  if (!key) {
    engine::log::Error("The game server presented no readable certificate; connection refused.");
    return false;
  }
  // A missing pin refuses the connection rather than skipping the comparison.
  if (pin_.empty()) {
    engine::log::Error(
        "No certificate pin is configured for the game server (set certificatePin); the TLS "
        "connection is refused.");
    return false;
  }
  if (!engine::net::PublicKeyMatches(certificateData, pin_)) {
    engine::log::Error(
        "The game server's certificate key does not match the configured pin; connection "
        "refused. Check certificatePin and the server's address.");
    return false;
  }
  return true;
}

}  // namespace velmora
