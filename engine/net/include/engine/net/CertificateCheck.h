#pragma once
// Certificate check for TLS connections (HTTP and WebSocket). When a request or socket carries a
// check, the check alone decides whether the server is trusted: it is called during the TLS
// handshake with the DER bytes of the server's own (leaf) certificate, on the thread that pumps
// the connection, and the handshake fails when it returns false. The CA chain and the host name
// are then not consulted — the check is expected to pin the server's key. Without a check, the
// system CA store and the host name decide.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine::net {

using CertificateCheck = std::function<bool(std::span<const std::uint8_t> der)>;

// Upper-case hexadecimal text of a certificate's public key: the bytes of the subjectPublicKey
// bit string (for RSA the DER RSAPublicKey, for EC the encoded point), without the algorithm
// identifier. Empty optional when the bytes are not a DER X.509 certificate.
std::optional<std::string> PublicKeyHex(std::span<const std::uint8_t> der);

// True when the certificate's public key (as PublicKeyHex gives it) equals `pinHex`, letter case
// aside. An empty pin and bytes that are no certificate match nothing.
bool PublicKeyMatches(std::span<const std::uint8_t> der, std::string_view pinHex);

}  // namespace engine::net
