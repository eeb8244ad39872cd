#pragma once
// AssetBundle: one bundle file (a zip container) opened for reading. Assets are found by their
// entry name ("assets/resources/sound/music/7.mp3") or by their bare name, the entry's file name
// without folder and extension ("1001" for "1001.png"); the first entry of a bare name wins.
// Pictures and clips are decoded on first use and shared afterwards. The file stays open while
// the bundle lives. Main thread only.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/gfx/Sprite.h"

struct zip;

namespace engine::assets {

class AssetBundle {
 public:
  ~AssetBundle();
  AssetBundle(const AssetBundle&) = delete;
  AssetBundle& operator=(const AssetBundle&) = delete;

  // Null, with the reason in *error, when the file is missing or not a bundle.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& file,
                                                   std::string* error);

  const std::filesystem::path& file() const { return file_; }
  bool Contains(std::string_view asset) const;
  // Entry names in the container's order.
  const std::vector<std::string>& GetAllAssetNames() const { return names_; }
  // The asset's bytes; nothing when absent or unreadable.
  std::optional<std::string> LoadBytes(std::string_view asset) const;
  // Null when absent or not a picture / sound.
  std::shared_ptr<const gfx::Sprite> LoadSprite(std::string_view asset) const;
  audio::AudioClipRef LoadClip(std::string_view asset) const;

 private:
  AssetBundle() = default;
  std::optional<std::int64_t> Index(std::string_view asset) const;

  std::filesystem::path file_;
  zip* archive_ = nullptr;
  std::vector<std::string> names_;
  std::map<std::string, std::int64_t, std::less<>> byName_;
  mutable std::map<std::string, std::shared_ptr<const gfx::Sprite>, std::less<>> sprites_;
  mutable std::map<std::string, audio::AudioClipRef, std::less<>> clips_;
};

// The bare name of an entry: "a/b/1001.png" -> "1001".
std::string BareName(std::string_view entry);

}  // namespace engine::assets
