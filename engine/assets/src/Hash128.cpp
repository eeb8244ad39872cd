/*
 * Makes a Hash128 from memory, a file or hexadecimal text, and turns it back into text. Of and
 * OfFile both keep the leading bytes of a SHA-256, so the same content gives the same value either
 * way. Parse and ToString are inverses, except that Parse also takes capitals while ToString
 * writes small letters.
 */
#include "engine/assets/Hash128.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <vector>

namespace engine::assets {

Hash128 Hash128::Of(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  Hash128 h;
  for (std::size_t i = 0; i < h.bytes.size(); ++i) h.bytes[i] = digest[i];
  return h;
}

std::optional<Hash128> Hash128::OfFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  std::vector<char> piece(std::size_t{1} << 20);
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    // The last read usually falls short and sets the stream's fail state, yet its bytes must still
    // be hashed; gcount tells how many came.
    const std::streamsize got = in.gcount();
    if (got > 0 && EVP_DigestUpdate(ctx.get(), piece.data(), static_cast<std::size_t>(got)) != 1)
      return std::nullopt;
  }
  // Only reaching the end counts as success, so a read error does not yield the hash of half a
  // file.
  if (in.bad() || !in.eof()) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return std::nullopt;
  Hash128 h;
  for (std::size_t i = 0; i < h.bytes.size(); ++i) h.bytes[i] = digest[i];
  return h;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Hash128> Hash128::Parse(std::string_view text) {
  Hash128 h;
  if (text.size() != h.bytes.size() * 2) return std::nullopt;
  for (std::size_t i = 0; i < h.bytes.size(); ++i) {
    const int hi = HexValue(text[2 * i]), lo = HexValue(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "a7" gives 10 * 16 + 7 = 167.
    h.bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return h;
}

std::string Hash128::ToString() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

}  // namespace engine::assets
