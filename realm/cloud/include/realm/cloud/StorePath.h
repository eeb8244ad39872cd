#pragma once
// Bucket paths of the file store ("/Itmes/items.manifest") mapped onto files of one folder.
#include <filesystem>
#include <optional>
#include <string_view>

namespace realm::cloud {

// The file under root that the bucket path names, or nothing when the path could leave the
// folder or is not a plain path: empty, "." or ".." segments, backslashes, NUL, a symlink that
// points outside. A leading "/" is optional. Existence is not checked.
std::optional<std::filesystem::path> ResolveStorePath(const std::filesystem::path& root,
                                                      std::string_view bucketPath);

}  // namespace realm::cloud
