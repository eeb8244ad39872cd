#pragma once
// The glyphs a frame draws, packed in rows into one texture on one SDL renderer: white, with the
// glyph's coverage as alpha, so one texture draws text in any colour. A glyph is uploaded the
// first time it is drawn; when the texture is full it starts over empty. Main thread only.
#include <cstdint>
#include <unordered_map>

#include <SDL.h>

#include "engine/gfx/Bitmap.h"

namespace engine::render {

class GlyphAtlas {
 public:
  explicit GlyphAtlas(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  struct Place {
    SDL_Texture* texture = nullptr;  // null: the glyph cannot be drawn
    SDL_Rect rect{};
  };
  Place Get(const gfx::AlphaMask& mask);

  static constexpr int kSize = 1024;

 private:
  void StartOver();

  struct Entry {
    std::uint64_t serial;
    SDL_Rect rect;
  };
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  bool failed_ = false;
  std::unordered_map<const gfx::AlphaMask*, Entry> entries_;
  int penX_ = 0, penY_ = 0, rowHeight_ = 0;
};

}  // namespace engine::render
