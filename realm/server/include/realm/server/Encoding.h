#pragma once
// Byte encodings and random material shared by the realm's modules. Thread-safe.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace realm {

std::string Base64(std::string_view bytes);     // standard alphabet, padded
std::string Base64Url(std::string_view bytes);  // URL alphabet, unpadded
std::optional<std::string> Base64UrlDecode(std::string_view text);
std::string Hex(std::string_view bytes);  // lower case
// Cryptographically strong random bytes; throws std::runtime_error when none are available.
std::string RandomBytes(std::size_t count);
// Percent-encodes everything but unreserved characters (A-Z a-z 0-9 - . _ ~).
std::string PercentEncode(std::string_view text);
// SHA-256 of the bytes as lower-case hex (tokens are stored hashed).
std::string Sha256Hex(std::string_view bytes);
// A fresh random token: 32 random bytes as hex.
std::string RandomToken();

}  // namespace realm
