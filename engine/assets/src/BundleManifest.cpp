/*
 * Writes a bundle's description as lines of text and reads the hash back out of such text.
 * WriteManifest puts the hash on the sixth line, and ReadManifestHash finds it there by position,
 * not by its label. A line added above the hash in one must be counted in the other.
 */
#include "engine/assets/BundleManifest.h"

namespace engine::assets {

std::string WriteManifest(std::string_view bundleName, const std::vector<std::string>& assets,
                          std::uint64_t bundleBytes, const Hash128& hash) {
  std::string out;
  out += "ManifestFileVersion: 1\n";
  out += "Bundle: " + std::string(bundleName) + "\n";
  out += "Format: zip\n";
  out += "Assets: " + std::to_string(assets.size()) + "\n";
  out += "Bytes: " + std::to_string(bundleBytes) + "\n";
  out += "Hash: " + hash.ToString() + "\n";
  out += "AssetNames:\n";
  for (const auto& a : assets) out += "- " + a + "\n";
  return out;
}

namespace {

std::string_view Trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

std::optional<Hash128> ReadManifestHash(std::string_view manifest) {
  std::size_t start = 0;
  for (int line = 0; line < 5; ++line) {
    const auto end = manifest.find('\n', start);
    if (end == std::string_view::npos) return std::nullopt;
    start = end + 1;
  }
  // On a last line without a newline the count comes from npos and is huge; substr cuts it at the
  // end.
  std::string_view line = manifest.substr(start, manifest.find('\n', start) - start);
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return Hash128::Parse(Trim(line.substr(colon + 1)));
}

}  // namespace engine::assets
