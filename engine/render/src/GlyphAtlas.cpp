/*
 * Packs glyph masks left to right in rows of one texture and remembers where each went. Get
 * answers from the map or uploads at the pen; a full texture empties the map, so a Place holds
 * good only until the next Get.
 */
#include "GlyphAtlas.h"

#include <vector>

#include "engine/log/Log.h"

namespace engine::render {

GlyphAtlas::~GlyphAtlas() {
  if (texture_) SDL_DestroyTexture(texture_);
}

void GlyphAtlas::StartOver() {
  entries_.clear();
  penX_ = penY_ = rowHeight_ = 0;
}

GlyphAtlas::Place GlyphAtlas::Get(const gfx::AlphaMask& mask) {
  // The address alone is not enough: another mask may come to live there, and the serial tells
  // them apart.
  if (auto it = entries_.find(&mask); it != entries_.end() && it->second.serial == mask.serial)
    return {texture_, it->second.rect};
  if (failed_ || mask.width <= 0 || mask.height <= 0) return {};
  // A glyph larger than the whole atlas is not drawn (a font size of hundreds of pixels).
  if (mask.width + 1 > kSize || mask.height + 1 > kSize) return {};
  // The copy loop reads width times height values, so a shorter mask is refused.
  if (mask.alpha.size() < static_cast<std::size_t>(mask.width) * mask.height) return {};
  if (!texture_) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                 kSize, kSize);
    if (!texture_) {
      log::Error("Text cannot be shown: the glyph texture was refused ({})", SDL_GetError());
      failed_ = true;
      return {};
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  }
  // One clear pixel between glyphs.
  if (penX_ + mask.width + 1 > kSize) {
    penX_ = 0;
    penY_ += rowHeight_;
    rowHeight_ = 0;
  }
  // The size test above ensures that the glyph fits at 0, 0 after starting over.
  if (penY_ + mask.height + 1 > kSize) StartOver();
  const SDL_Rect rect{penX_, penY_, mask.width, mask.height};
  std::vector<std::uint32_t> words(static_cast<std::size_t>(mask.width) * mask.height);
  // Coverage 0x80 becomes 0x80FFFFFF; white lets the colour modulation decide the text colour.
  for (std::size_t i = 0; i < words.size(); ++i)
    words[i] = std::uint32_t{mask.alpha[i]} << 24 | 0x00FFFFFFu;
  SDL_UpdateTexture(texture_, &rect, words.data(), mask.width * 4);
  penX_ += mask.width + 1;
  rowHeight_ = std::max(rowHeight_, mask.height + 1);
  entries_[&mask] = {mask.serial, rect};
  return {texture_, rect};
}

}  // namespace engine::render
