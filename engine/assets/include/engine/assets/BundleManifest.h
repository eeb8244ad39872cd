#pragma once
// The text manifest kept next to a bundle in the file store. Line index 5 (lines split at line
// feeds) carries the bundle's content hash: "Hash: " + 32 hexadecimal digits.
//
//   ManifestFileVersion: 1
//   Bundle: items
//   Format: zip
//   Assets: 72
//   Bytes: 104857
//   Hash: 0123456789abcdef0123456789abcdef
//   AssetNames:
//   - 1001.png
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Hash128.h"

namespace engine::assets {

std::string WriteManifest(std::string_view bundleName, const std::vector<std::string>& assets,
                          std::uint64_t bundleBytes, const Hash128& hash);

// The hash of line index 5: the part after its first colon, trimmed. Nothing when the manifest
// has fewer lines, the line has no colon or the value is not 32 hexadecimal digits.
std::optional<Hash128> ReadManifestHash(std::string_view manifest);

}  // namespace engine::assets
