#pragma once
// Encryption of the payloads that prove the session (reward, chest and premium requests):
// AES-256-CBC with PKCS#7 padding and a fresh random 16-byte initialisation vector per call.
//
// The key comes from the Base64 password: its bytes are read as UTF-8 text (a malformed sequence
// reads as U+FFFD) and written back as UTF-8; a result of exactly 32 bytes is the key, any other
// length is cut to 32 bytes or padded with zero bytes to 32. An empty password gives the all-zero
// key. Callable from any thread.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Records.h"

namespace velmora {

// The password is not valid Base64, or the cipher library failed.
class CryptoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Crypto {
 public:
  // salt = Base64 of the initialisation vector, encryptedText = Base64 of the cipher text;
  // secret stays null. Logs the salt. Throws CryptoError.
  static AESEncryptedText Encrypt(std::string_view plainText, std::string_view password);

  // The 32-byte key made from a Base64 password. Throws CryptoError.
  static std::vector<unsigned char> KeyFromPassword(std::string_view password);

  // Standard alphabet with padding, no line breaks.
  static std::string ToBase64(const unsigned char* data, std::size_t size);
  // Strict: the standard alphabet, padding only at the end, whitespace ignored. Throws CryptoError.
  static std::vector<unsigned char> FromBase64(std::string_view text);
};

}  // namespace velmora
