#pragma once
// Sprite: a picture (or a part of one) with its pivot, pixels-per-unit and nine-slice border.
// Sprites are loaded by id from the content folder: "ui/button" reads content/ui/button.png and,
// when present, content/ui/button.sprite.json ({"border": [l, b, r, t], "pivot": [x, y],
// "pixelsPerUnit": n}). Loaded sprites are cached and shared; a sprite never changes once made.
// Ids never leave the content folder: an absolute id or one with ".." is refused. Main thread only.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/gfx/Bitmap.h"
#include "engine/gfx/Painter.h"

namespace engine::gfx {

struct Sprite {
  std::string id;
  std::shared_ptr<const Bitmap> texture;
  RectF rect;  // part of the texture, in texture pixels (top-left origin)
  float pivotX = 0.5f, pivotY = 0.5f;
  float pixelsPerUnit = 100.f;
  Border border;

  // Null (with the reason logged once per id) when the id is refused or the picture is missing.
  static std::shared_ptr<const Sprite> Load(std::string_view id);
  // A sprite over a picture made in memory (tests, generated looks).
  static std::shared_ptr<const Sprite> FromBitmap(std::string id, Bitmap bitmap,
                                                  Border border = {});
};

// The file of a content id with the given extension in the content folder (engine::ContentRoot():
// the running engine's EngineOptions::contentRoot), or empty when the id would leave the folder.
std::filesystem::path ContentFile(std::string_view id, std::string_view extension);

}  // namespace engine::gfx
