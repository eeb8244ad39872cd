/*
 * Turns passwords into self-describing PBKDF2 records and checks passwords against them. A record
 * is four fields joined by '$': scheme, iteration count, salt and hash, the last two in Base64,
 * which has no '$' of its own. Since the count and salt travel in the record, changing the
 * iterations for new passwords leaves older records verifiable.
 */
#include "realm/cloud/Passwords.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <charconv>
#include <stdexcept>
#include <vector>

#include "realm/server/Encoding.h"

namespace realm::cloud {

namespace {

constexpr std::size_t kHashBytes = 32;
// Limits the work a stored record can demand; a count passed to HashPassword must lie between 1
// and this value for the record to verify.
constexpr int kMaxIterations = 10'000'000;

std::string Derive(std::string_view password, std::string_view salt, int iterations) {
  std::string out(kHashBytes, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(out.size()),
                        reinterpret_cast<unsigned char*>(out.data())) != 1) {
    throw std::runtime_error("password hashing failed");
  }
  return out;
}

std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Running i up to s.size() closes the last part too: "a$$b" gives "a", "" and "b", and an empty
  // text gives one empty part.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

std::string HashPassword(std::string_view password, int iterations) {
  std::string salt = RandomBytes(16);
  return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + base::Base64Encode(salt) + "$" +
         base::Base64Encode(Derive(password, salt, iterations));
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
  auto parts = Split(stored, '$');
  if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
  int iterations = 0;
  auto [end, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
  if (ec != std::errc() || end != parts[1].data() + parts[1].size() || iterations < 1 ||
      iterations > kMaxIterations) {
    return false;
  }
  auto salt = base::Base64Decode(parts[2]);
  auto expected = base::Base64Decode(parts[3]);
  if (!salt || !expected || expected->size() != kHashBytes) return false;
  std::string actual = Derive(password, *salt, iterations);
  // Compares in time that does not depend on where the bytes differ; the size check above keeps
  // the read within expected.
  return CRYPTO_memcmp(actual.data(), expected->data(), kHashBytes) == 0;
}

}  // namespace realm::cloud
