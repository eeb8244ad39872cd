#include "TextureCache.h"

#include <SDL.h>

#include <vector>

#include "engine/log/Log.h"

namespace engine::render {

void ToStraightArgb(const gfx::Bitmap& bitmap, std::uint32_t* out, int pitchWords) {
  const int w = bitmap.width(), h = bitmap.height();
  auto word = [](gfx::Rgba8 c) {
    return std::uint32_t{c.a} << 24 | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
  };
  for (int y = 0; y < h; ++y) {
    const gfx::Pixel* in = bitmap.row(y);
    std::uint32_t* o = out + static_cast<std::size_t>(y) * pitchWords;
    for (int x = 0; x < w; ++x) {
      const gfx::Pixel p = in[x];
      if (p.a == 255) {
        o[x] = 0xFF000000u | std::uint32_t{p.r} << 16 | std::uint32_t{p.g} << 8 | p.b;
        continue;
      }
      if (p.a != 0) {
        o[x] = word(gfx::Unpremultiply(p));
        continue;
      }
      // A clear pixel takes the colour of a visible neighbour, still fully clear.
      gfx::Rgba8 c{0, 0, 0, 0};
      for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        if (const gfx::Pixel n = bitmap.at(nx, ny); n.a != 0) {
          c = gfx::Unpremultiply(n);
          break;
        }
      }
      c.a = 0;
      o[x] = word(c);
    }
  }
}

TextureCache::~TextureCache() {
  for (auto& [bitmap, e] : entries_)
    if (e.texture) SDL_DestroyTexture(e.texture);
}

SDL_Texture* TextureCache::Get(const gfx::Bitmap& bitmap) {
  Entry& e = entries_[&bitmap];
  e.lastUsed = frame_;
  if (e.texture && e.version == bitmap.version()) return e.texture;
  if (e.texture && (e.width != bitmap.width() || e.height != bitmap.height())) {
    SDL_DestroyTexture(e.texture);
    e.texture = nullptr;
  }
  if (!e.texture) {
    e.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                  bitmap.width(), bitmap.height());
    if (!e.texture) {
      if (!reported_)
        log::Error("A picture of {}x{} pixels cannot be shown: {}", bitmap.width(), bitmap.height(),
                   SDL_GetError());
      reported_ = true;
      entries_.erase(&bitmap);
      return nullptr;
    }
    e.width = bitmap.width();
    e.height = bitmap.height();
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
  }
  // Uploads are rare; the staging copy is not kept.
  std::vector<std::uint32_t> words(static_cast<std::size_t>(bitmap.width()) * bitmap.height());
  ToStraightArgb(bitmap, words.data(), bitmap.width());
  SDL_UpdateTexture(e.texture, nullptr, words.data(), bitmap.width() * 4);
  e.version = bitmap.version();
  return e.texture;
}

void TextureCache::EndFrame() {
  ++frame_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > static_cast<std::uint64_t>(kKeepFrames)) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::render
