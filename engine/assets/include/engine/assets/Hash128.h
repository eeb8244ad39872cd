#pragma once
// The 128-bit content hash of an asset bundle, written as 32 lower-case hexadecimal digits. It is
// the first half of the SHA-256 digest of the bundle file's bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::assets {

struct Hash128 {
  std::array<std::uint8_t, 16> bytes{};

  static Hash128 Of(std::string_view data);
  // Exactly 32 hexadecimal digits (either case); nothing otherwise.
  static std::optional<Hash128> Parse(std::string_view text);
  std::string ToString() const;

  friend bool operator==(const Hash128&, const Hash128&) = default;
};

}  // namespace engine::assets
