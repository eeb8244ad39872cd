#pragma once
// Random material and digests shared by the realm's modules; the byte encodings themselves
// (Base64, percent-encoding, hex) are base/Encoding.h. Thread-safe.
#include <cstddef>
#include <string>
#include <string_view>

#include "base/Encoding.h"

namespace realm {

// Cryptographically strong random bytes; throws std::runtime_error when none are available.
std::string RandomBytes(std::size_t count);
// SHA-256 of the bytes as lower-case hex (tokens are stored hashed).
std::string Sha256Hex(std::string_view bytes);
// A fresh random token: 32 random bytes as hex.
std::string RandomToken();

}  // namespace realm
