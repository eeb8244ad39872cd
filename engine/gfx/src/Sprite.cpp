/*
 * Turns a picture id into a shared, read-only Sprite: ContentFile maps the id to a path under the
 * content root, Bitmap::Load reads the PNG and ReadSidecar adds optional JSON settings. Results,
 * including failures, are cached by file path, so later calls return the same object without
 * reading the disk. FromBitmap builds a sprite from pixels in memory and bypasses the cache.
 */
#include "engine/gfx/Sprite.h"

#include <rapidjson/document.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace engine::gfx {
namespace {

std::unordered_map<std::string, std::shared_ptr<const Sprite>>& Cache() {
  static std::unordered_map<std::string, std::shared_ptr<const Sprite>> cache;
  return cache;
}

// A missing file is normal and leaves the sprite's defaults. Entries of the wrong type or length
// are passed over one by one, so one bad value does not discard the rest.
void ReadSidecar(const std::filesystem::path& file, Sprite& s) {
  std::ifstream in(file);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  rapidjson::Document doc;
  doc.Parse(text.str().c_str());
  if (doc.HasParseError() || !doc.IsObject()) {
    log::Warning("Sprite settings {} are not a JSON object; the picture is used as it is",
                 file.string());
    return;
  }
  auto number = [](const rapidjson::Value& v, float& out) {
    if (v.IsNumber()) out = v.GetFloat();
  };
  if (auto it = doc.FindMember("border");
      it != doc.MemberEnd() && it->value.IsArray() && it->value.Size() == 4) {
    // The array runs left, bottom, right, top.
    number(it->value[0], s.border.left);
    number(it->value[1], s.border.bottom);
    number(it->value[2], s.border.right);
    number(it->value[3], s.border.top);
  }
  if (auto it = doc.FindMember("pivot");
      it != doc.MemberEnd() && it->value.IsArray() && it->value.Size() == 2) {
    number(it->value[0], s.pivotX);
    number(it->value[1], s.pivotY);
  }
  if (auto it = doc.FindMember("pixelsPerUnit"); it != doc.MemberEnd())
    number(it->value, s.pixelsPerUnit);
  // Zero or negative values, which cannot serve as a scale, become 100.
  if (s.pixelsPerUnit <= 0) s.pixelsPerUnit = 100;
}

}  // namespace

// An empty result means that the id is refused: it is empty, absolute, or has a ".." part. The
// extension is added as text because an id may contain dots: "a.b" becomes "a.b.png".
std::filesystem::path ContentFile(std::string_view id, std::string_view extension) {
  if (id.empty()) return {};
  const std::filesystem::path rel(id);
  if (rel.is_absolute() || rel.has_root_name()) return {};
  for (const auto& part : rel)
    if (part == "..") return {};
  return engine::ContentRoot() / (std::string(id) + std::string(extension));
}

std::shared_ptr<const Sprite> Sprite::Load(std::string_view id) {
  const std::string key(id);
  const auto file = ContentFile(id, ".png");
  // Cached by file, so that engines reading other content folders never share a picture.
  const std::string cacheKey = file.empty() ? "refused:" + key : file.string();
  if (auto it = Cache().find(cacheKey); it != Cache().end()) return it->second;
  std::shared_ptr<const Sprite> result;
  if (file.empty()) {
    log::Error("Picture id \"{}\" is refused: ids are paths inside the content folder", key);
  } else {
    std::string error;
    auto bitmap = Bitmap::Load(file, &error);
    if (!bitmap) {
      log::Error("Picture \"{}\" is missing: {}", key, error);
    } else {
      auto s = std::make_shared<Sprite>();
      s->id = key;
      s->rect = {0, 0, float(bitmap->width()), float(bitmap->height())};
      // The bitmap is moved from here, so its size has to be read first.
      s->texture = std::make_shared<const Bitmap>(std::move(*bitmap));
      ReadSidecar(ContentFile(id, ".sprite.json"), *s);
      result = std::move(s);
    }
  }
  // Failures are cached too, so a missing picture is reported once.
  Cache().emplace(cacheKey, result);
  return result;
}

// The caller holds the only reference at first, and a repeated id gives a separate sprite.
std::shared_ptr<const Sprite> Sprite::FromBitmap(std::string id, Bitmap bitmap, Border border) {
  auto s = std::make_shared<Sprite>();
  s->id = std::move(id);
  s->rect = {0, 0, float(bitmap.width()), float(bitmap.height())};
  s->texture = std::make_shared<const Bitmap>(std::move(bitmap));
  s->border = border;
  return s;
}

}  // namespace engine::gfx
