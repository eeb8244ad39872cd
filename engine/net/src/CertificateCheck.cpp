#include "engine/net/CertificateCheck.h"

#include <openssl/x509.h>

#include <memory>

namespace engine::net {

std::optional<std::string> PublicKeyHex(std::span<const std::uint8_t> der) {
  const unsigned char* in = der.data();
  std::unique_ptr<X509, decltype(&X509_free)> cert(
      d2i_X509(nullptr, &in, static_cast<long>(der.size())), &X509_free);
  if (!cert) return std::nullopt;
  const ASN1_BIT_STRING* key = X509_get0_pubkey_bitstr(cert.get());
  if (key == nullptr) return std::nullopt;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const unsigned char* bytes = ASN1_STRING_get0_data(key);
  const int length = ASN1_STRING_length(key);
  std::string hex;
  hex.reserve(static_cast<std::size_t>(length) * 2);
  for (int i = 0; i < length; ++i) {
    hex.push_back(kDigits[bytes[i] >> 4]);
    hex.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return hex;
}

}  // namespace engine::net
