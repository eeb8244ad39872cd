/*
 * Decrypts base64 payloads with AES-256-CBC and makes the passwords they are encrypted with.
 * DecryptPayload takes its key from PayloadKey and uses the decoded salt as the initialisation
 * vector; malformed input or a failed decryption gives nullopt, while a failing random source
 * throws.
 */
#include "realm/game/PayloadCipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

#include "base/Encoding.h"

namespace realm::game {

namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kIvBytes = 16;
std::optional<std::vector<unsigned char>> FromBase64(std::string_view text) {
  const auto bytes = base::Base64Decode(text);
  if (!bytes) return std::nullopt;
  return std::vector<unsigned char>(bytes->begin(), bytes->end());
}

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

std::vector<unsigned char> ThroughUtf8(const std::vector<unsigned char>& bytes) {
  return base::ThroughUtf8(bytes);
}

// The resize makes exactly 32 bytes: a shorter result is filled up with zeros and a longer one is
// cut, so 40 bytes keep their first 32.
std::optional<std::vector<unsigned char>> PayloadKey(std::string_view password) {
  auto bytes = FromBase64(password);
  if (!bytes) return std::nullopt;
  std::vector<unsigned char> key = ThroughUtf8(*bytes);
  key.resize(kKeyBytes, 0);
  return key;
}

std::optional<std::string> DecryptPayload(std::string_view salt, std::string_view cipherText,
                                          std::string_view password) {
  const auto key = PayloadKey(password);
  const auto iv = FromBase64(salt);
  const auto cipher = FromBase64(cipherText);
  // CBC needs a 16-byte vector and whole blocks: 32 bytes of cipher text pass, 0 or 20 do not.
  if (!key || !iv || iv->size() != kIvBytes || !cipher || cipher->empty() ||
      cipher->size() % kIvBytes != 0)
    return std::nullopt;
  const std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
  // One spare block, the room OpenSSL asks for when decrypting.
  std::vector<unsigned char> plain(cipher->size() + kIvBytes);
  int written = 0;
  int tail = 0;
  // The final step checks the padding, which a wrong key usually but not certainly fails, so
  // callers still compare the text.
  if (!ctx ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key->data(), iv->data()) != 1 ||
      EVP_DecryptUpdate(ctx.get(), plain.data(), &written, cipher->data(), int(cipher->size())) !=
          1 ||
      EVP_DecryptFinal_ex(ctx.get(), plain.data() + written, &tail) != 1)
    return std::nullopt;
  return std::string(reinterpret_cast<const char*>(plain.data()), std::size_t(written + tail));
}

std::string MakePayloadPassword() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr std::size_t kAlphabetSize = sizeof(kAlphabet) - 1;  // 62
  std::string text;
  // A round draws 64 bytes for at most 32 characters; the loop repeats if too many were rejected.
  while (text.size() < kKeyBytes) {
    unsigned char b[64];
    if (RAND_bytes(b, int(sizeof b)) != 1)
      throw std::runtime_error("no random bytes for the payload password");
    for (unsigned char c : b) {
      // 248 = 4 * 62: rejecting the rest keeps every character equally likely.
      if (c < 248 && text.size() < kKeyBytes) text.push_back(kAlphabet[c % kAlphabetSize]);
    }
  }
  return base::Base64Encode(text);
}

}  // namespace realm::game
