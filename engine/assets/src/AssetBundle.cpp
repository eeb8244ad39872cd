/*
 * Opens a zip container and serves its entries as bytes, sprites or clips. LoadFromFile builds a
 * name table once, and every lookup goes through it to a zip index; LoadBytes unpacks the entry,
 * and the sprite and clip loaders decode that and keep the result. The archive handle belongs to
 * the bundle and is used by each LoadBytes call, so it is released only in the destructor.
 */
#include "engine/assets/AssetBundle.h"

#include <zip.h>

#include "engine/log/Log.h"

namespace engine::assets {

std::string BareName(std::string_view entry) {
  const auto slash = entry.find_last_of('/');
  if (slash != std::string_view::npos) entry.remove_prefix(slash + 1);
  // Only the last extension goes, so "x.tar.gz" gives "x.tar". A leading dot is no extension:
  // ".cfg" stays whole.
  const auto dot = entry.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) entry = entry.substr(0, dot);
  return std::string(entry);
}

AssetBundle::~AssetBundle() {
  // Discarding closes the archive without writing anything back.
  if (archive_ != nullptr) zip_discard(archive_);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& file,
                                                       std::string* error) {
  int code = 0;
  // ZIP_CHECKCONS adds libzip's stricter consistency checks, so an inconsistent container is
  // refused here, not at a later read.
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (archive == nullptr) {
    if (error) {
      zip_error_t e;
      zip_error_init_with_code(&e, code);
      *error = "cannot open the bundle " + file.string() + ": " + zip_error_strerror(&e);
      zip_error_fini(&e);
    }
    return nullptr;
  }
  std::shared_ptr<AssetBundle> bundle(new AssetBundle());
  bundle->file_ = file;
  bundle->archive_ = archive;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    if (name == nullptr) continue;
    bundle->names_.emplace_back(name);
    // The zip index is stored, not the position in names_, since the two drift apart once an
    // unnamed entry is skipped.
    bundle->byName_.emplace(name, i);
    bundle->byName_.emplace(BareName(name), i);  // keeps an earlier entry of the same name
  }
  return bundle;
}

std::optional<std::int64_t> AssetBundle::Index(std::string_view asset) const {
  auto it = byName_.find(asset);
  if (it == byName_.end()) return std::nullopt;
  return it->second;
}

bool AssetBundle::Contains(std::string_view asset) const {
  return Index(asset).has_value();
}

std::optional<std::string> AssetBundle::LoadBytes(std::string_view asset) const {
  const auto index = Index(asset);
  if (!index) return std::nullopt;
  zip_stat_t st;
  // The unpacked size must be known, because the buffer is allocated from it before reading.
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(*index), 0, &st) != 0 ||
      (st.valid & ZIP_STAT_SIZE) == 0) {
    return std::nullopt;
  }
  zip_file_t* f = zip_fopen_index(archive_, static_cast<zip_uint64_t>(*index), 0);
  if (f == nullptr) return std::nullopt;
  std::string bytes(st.size, '\0');
  const zip_int64_t read = zip_fread(f, bytes.data(), st.size);
  zip_fclose(f);
  // A short read yields nothing, never a partly filled buffer.
  if (read < 0 || static_cast<zip_uint64_t>(read) != st.size) return std::nullopt;
  return bytes;
}

std::shared_ptr<const gfx::Sprite> AssetBundle::LoadSprite(std::string_view asset) const {
  // The cache key is the name as asked for, so "1001" and "1001.png" are decoded and kept
  // separately. Failures are not kept: each further request tries again.
  if (auto it = sprites_.find(asset); it != sprites_.end()) return it->second;
  const auto bytes = LoadBytes(asset);
  if (!bytes) return nullptr;
  std::string error;
  auto bitmap = gfx::Bitmap::Decode(*bytes, asset, &error);
  if (!bitmap) {
    log::Error("Bundle {}: {}", file_.filename().string(), error);
    return nullptr;
  }
  auto sprite = gfx::Sprite::FromBitmap(BareName(asset), std::move(*bitmap));
  sprites_.emplace(std::string(asset), sprite);
  return sprite;
}

audio::AudioClipRef AssetBundle::LoadClip(std::string_view asset) const {
  if (auto it = clips_.find(asset); it != clips_.end()) return it->second;
  const auto bytes = LoadBytes(asset);
  if (!bytes) return nullptr;
  auto clip = audio::AudioClip::FromMemory(*bytes, BareName(asset));
  if (clip) clips_.emplace(std::string(asset), clip);
  return clip;
}

}  // namespace engine::assets
