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
constexpr unsigned char kReplacement[] = {0xEF, 0xBF, 0xBD};  // U+FFFD in UTF-8

// Bytes that may follow the lead byte `lead` as the second byte of a well-formed sequence.
bool SecondByteFits(unsigned char lead, unsigned char next) {
  if (lead == 0xE0) return next >= 0xA0 && next <= 0xBF;
  if (lead == 0xED) return next >= 0x80 && next <= 0x9F;
  if (lead == 0xF0) return next >= 0x90 && next <= 0xBF;
  if (lead == 0xF4) return next >= 0x80 && next <= 0x8F;
  return next >= 0x80 && next <= 0xBF;
}

// Length of the sequence a lead byte starts, or 0 for a byte that cannot start one.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The bytes read as UTF-8 and written back: well-formed sequences stay, each maximal ill-formed
// part becomes one U+FFFD.
std::vector<unsigned char> ThroughUtf8Text(const std::vector<unsigned char>& bytes) {
  std::vector<unsigned char> out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char lead = bytes[i];
    const std::size_t length = SequenceLength(lead);
    std::size_t good = length == 0 ? 0 : 1;
    while (good > 0 && good < length && i + good < bytes.size()) {
      const unsigned char next = bytes[i + good];
      const bool fits = good == 1 ? SecondByteFits(lead, next) : (next >= 0x80 && next <= 0xBF);
      if (!fits) break;
      ++good;
    }
    if (length != 0 && good == length) {
      out.insert(out.end(), bytes.begin() + std::ptrdiff_t(i),
                 bytes.begin() + std::ptrdiff_t(i + length));
      i += length;
    } else {
      out.insert(out.end(), std::begin(kReplacement), std::end(kReplacement));
      i += good == 0 ? 1 : good;
    }
  }
  return out;
}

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

std::vector<unsigned char> Crypto::KeyFromPassword(std::string_view password) {
  std::vector<unsigned char> key = ThroughUtf8Text(FromBase64(password));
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
  cipher.resize(std::size_t(written + tail));

  std::string salt = ToBase64(iv.data(), iv.size());
  engine::log::Info("salt: {}", salt);
  return AESEncryptedText(std::move(salt), ToBase64(cipher.data(), cipher.size()));
}

}  // namespace velmora
