/*
 * Turns a DER certificate's public key bits into upper-case hex and compares that text with a pin,
 * treating unparsable bytes as no match.
 */
#include "engine/net/CertificateCheck.h"

#include <openssl/x509.h>

#include <cctype>
#include <memory>

#include "base/Encoding.h"

namespace engine::net {

std::optional<std::string> PublicKeyHex(std::span<const std::uint8_t> der) {
  const unsigned char* in = der.data();
  std::unique_ptr<X509, decltype(&X509_free)> cert(
      d2i_X509(nullptr, &in, static_cast<long>(der.size())), &X509_free);
  if (!cert) return std::nullopt;
  // Borrowed from cert, which must stay alive until the hex text has been built.
  const ASN1_BIT_STRING* key = X509_get0_pubkey_bitstr(cert.get());
  if (key == nullptr) return std::nullopt;
  const unsigned char* bytes = ASN1_STRING_get0_data(key);
  const int length = ASN1_STRING_length(key);
  return base::Hex(
      std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)),
      base::HexCase::Upper);
}

bool PublicKeyMatches(std::span<const std::uint8_t> der, std::string_view pinHex) {
  if (pinHex.empty()) return false;
  const auto key = PublicKeyHex(der);
  if (!key || key->size() != pinHex.size()) return false;
  // The equal sizes checked above keep the index in range. Only the pin is raised, since the key
  // is already upper case: "a" matches "A".
  for (std::size_t i = 0; i < pinHex.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(pinHex[i])) != (*key)[i]) return false;
  return true;
}

}  // namespace engine::net
