/*
 * Supplies random bytes, SHA-256 digests and random tokens through OpenSSL, throwing
 * std::runtime_error when a call fails so that callers do not go on with unusable output.
 */
#include "realm/server/Encoding.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace realm {

std::string RandomBytes(std::size_t count) {
  std::string out(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
    throw std::runtime_error("the system has no random numbers available");
  }
  return out;
}

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 is not available");
  }
  // Only the bytes written are encoded: SHA-256 fills 32 of the larger buffer, giving 64 hex
  // characters.
  return base::Hex(std::string_view(reinterpret_cast<const char*>(digest), size));
}

std::string RandomToken() {
  return base::Hex(RandomBytes(32));
}

}  // namespace realm
