#pragma once
// Builds a bundle file and its manifest from a folder: every regular file below it becomes an
// entry named by its path relative to the folder ("/"-separated), in sorted order, with fixed
// times and attributes, so the same folder always gives the same bytes and hash. Pictures and
// MP3 data are stored, everything else is deflated. Both files are written next to their final
// place and renamed into it, so a reader never sees half a bundle.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Hash128.h"

namespace engine::assets {

struct BuiltBundle {
  std::vector<std::string> assets;
  std::uint64_t bytes = 0;
  Hash128 hash;
};

// `progress` (may be empty) is called with 0..1 while the container is written.
std::optional<BuiltBundle> BuildBundle(const std::filesystem::path& folder,
                                       const std::filesystem::path& bundleFile,
                                       const std::filesystem::path& manifestFile,
                                       std::string_view bundleName,
                                       const std::function<void(double)>& progress,
                                       std::string* error);

}  // namespace engine::assets
