#pragma once
// Salted slow password hashes: PBKDF2-HMAC-SHA256 with a random 16-byte salt. The stored text
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>" carries its own parameters, so the
// iteration count can grow without breaking stored hashes. Thread-safe.
#include <string>
#include <string_view>

namespace realm::cloud {

std::string HashPassword(std::string_view password, int iterations);
// Constant-time comparison; false for a malformed stored text.
bool VerifyPassword(std::string_view password, std::string_view stored);

}  // namespace realm::cloud
