/*
 * Encrypts text with AES-256-CBC under a key derived from a Base64 password, and returns the
 * initialisation vector and the ciphertext, both as Base64. Encrypt draws a new random vector on
 * each call, so the same text and password give different output, and hands it back because
 * decryption needs it. Failures surface as CryptoError.
 */
#include "client/net/Crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <memory>

#include "base/Encoding.h"
#include "engine/log/Log.h"

namespace velmora {

namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kIvBytes = 16;

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

std::string Crypto::ToBase64(const unsigned char* data, std::size_t size) {
  return base::Base64Encode(std::string_view(reinterpret_cast<const char*>(data), size));
}

std::vector<unsigned char> Crypto::FromBase64(std::string_view text) {
  const auto bytes = base::Base64Decode(text);
  if (!bytes) throw CryptoError("the password is not valid Base64");
  return std::vector<unsigned char>(bytes->begin(), bytes->end());
}

// The cipher reads exactly 32 key bytes, so the converted password is cut when longer and filled
// with zero bytes when shorter.
std::vector<unsigned char> Crypto::KeyFromPassword(std::string_view password) {
  std::vector<unsigned char> key = base::ThroughUtf8(FromBase64(password));
  key.resize(kKeyBytes, 0);
  return key;
}

AESEncryptedText Crypto::Encrypt(std::string_view plainText, std::string_view password) {
  const std::vector<unsigned char> key = KeyFromPassword(password);
  std::array<unsigned char, kIvBytes> iv{};
  if (RAND_bytes(iv.data(), int(iv.size())) != 1) {
    throw CryptoError("no random initialisation vector could be made");
  }

  const std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
  // PKCS#7 adds 1 to 16 bytes, so one spare block is enough: 16 bytes of text become 32, and 20
  // also become 32.
  std::vector<unsigned char> cipher(plainText.size() + kIvBytes);
  int written = 0;
  int tail = 0;
  // Padding is PKCS#7, the cipher's default.
  if (!ctx ||
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) != 1 ||
      EVP_EncryptUpdate(ctx.get(), cipher.data(), &written,
                        reinterpret_cast<const unsigned char*>(plainText.data()),
                        int(plainText.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), cipher.data() + written, &tail) != 1) {
    throw CryptoError("the payload could not be encrypted");
  }
  // Drops the unused end of the buffer, so that only real ciphertext is encoded.
  cipher.resize(std::size_t(written + tail));

  std::string salt = ToBase64(iv.data(), iv.size());
  engine::log::Info("salt: {}", salt);
  return AESEncryptedText(std::move(salt), ToBase64(cipher.data(), cipher.size()));
}

}  // namespace velmora
