/*
 * Maps a slash-separated bucket path to a file path under a root, checking the text segment by
 * segment and then the resolved location, with nullopt for any refusal.
 */
#include "realm/cloud/StorePath.h"

namespace realm::cloud {

namespace fs = std::filesystem;

std::optional<fs::path> ResolveStorePath(const fs::path& root, std::string_view bucketPath) {
  if (!bucketPath.empty() && bucketPath.front() == '/') bucketPath.remove_prefix(1);
  if (bucketPath.empty()) return std::nullopt;
  fs::path result = root;
  std::size_t start = 0;
  // With <=, "a/" gets a last pass at start 2, whose empty segment is refused.
  while (start <= bucketPath.size()) {
    std::size_t end = bucketPath.find('/', start);
    if (end == std::string_view::npos) end = bucketPath.size();
    std::string_view segment = bucketPath.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == ".." ||
        segment.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
      return std::nullopt;
    }
    result /= fs::path(std::string(segment));
    start = end + 1;
  }
  // A symlink inside the store may not lead out of it.
  std::error_code ec;
  fs::path realRoot = fs::weakly_canonical(root, ec);
  if (ec) return std::nullopt;
  // The weak form accepts a file that does not exist yet.
  fs::path realFile = fs::weakly_canonical(result, ec);
  if (ec) return std::nullopt;
  // Compared by whole components, so /store2 does not pass for /store.
  auto [rootEnd, fileIt] =
      std::mismatch(realRoot.begin(), realRoot.end(), realFile.begin(), realFile.end());
  if (rootEnd != realRoot.end()) return std::nullopt;
  return result;
}

}  // namespace realm::cloud
