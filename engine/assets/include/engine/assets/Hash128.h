#pragma once
// The 128-bit content hash of an asset bundle, written as 32 lower-case hexadecimal digits. It is
// the first half of the SHA-256 digest of the bundle file's bytes.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::assets {

struct Hash128 {
  std::array<std::uint8_t, 16> bytes{};

  static Hash128 Of(std::string_view data);
  // The hash of a file's bytes, read in pieces; nothing when the file cannot be read whole.
  static std::optional<Hash128> OfFile(const std::filesystem::path& file);
  // Exactly 32 hexadecimal digits (either case); nothing otherwise.
  static std::optional<Hash128> Parse(std::string_view text);
  std::string ToString() const;

  friend bool operator==(const Hash128&, const Hash128&) = default;
};

}  // namespace engine::assets
