/*
 * Turns premultiplied pictures into SDL textures and keeps them between frames in two maps: whole
 * pictures by address, and scaled or tinted parts by everything that shaped them. Get and
 * GetScaled stamp what they return with the current frame number, and both create textures through
 * Upload, which also records whether the picture is opaque. EndFrame advances that number and
 * frees what has gone undrawn too long, while TrimScaled holds the scaled parts to their pixel
 * budget. Wherever a single texture is freed, its opaque_ record goes too, since SDL may hand the
 * same address to a later texture.
 */
#include "TextureCache.h"

#include <SDL.h>

#include <vector>

#include "engine/gfx/Painter.h"
#include "engine/log/Log.h"

namespace engine::render {

// `pitchWords` is the distance between rows in 32-bit words, not bytes, and `out` must have room
// for that many words times the height. An opaque pure red pixel becomes 0xFFFF0000.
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
      // At full alpha the premultiplied and straight colours are equal, so no division is needed.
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
      // Left, right, up, down: the first visible neighbour wins. With none, the pixel stays clear
      // black.
      for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        if (const gfx::Pixel n = bitmap.at(nx, ny); n.a != 0) {
          c = gfx::Unpremultiply(n);
          break;
        }
      }
      // Unpremultiply brought the neighbour's alpha along; it must go back to 0 or the clear pixel
      // would show.
      c.a = 0;
      o[x] = word(c);
    }
  }
}

TextureCache::~TextureCache() {
  // The renderer must still exist here, because SDL_DestroyRenderer frees the renderer's textures
  // itself.
  for (auto& [bitmap, e] : entries_)
    if (e.texture) SDL_DestroyTexture(e.texture);
  for (auto& [key, e] : scaled_)
    if (e.texture) SDL_DestroyTexture(e.texture);
}

std::size_t TextureCache::ScaledHash::operator()(const ScaledKey& k) const {
  std::size_t h = std::hash<const void*>()(k.bitmap) ^ std::hash<std::uint64_t>()(k.version);
  const int tint = k.tint.r | k.tint.g << 8 | k.tint.b << 16 | k.tint.a << 24;
  // Multiplying before each xor makes the order count, so x=1, y=2 and x=2, y=1 mix differently.
  // The two flips share one number from 0 to 3.
  for (int v : {k.x, k.y, k.w, k.h, k.width, k.height, int(k.flipX) << 1 | int(k.flipY), tint})
    h = h * 1000003u ^ static_cast<std::size_t>(v);
  return h;
}

bool TextureCache::opaque(SDL_Texture* texture) const {
  const auto it = opaque_.find(texture);
  return it != opaque_.end() && it->second;
}

// Writes the picture into `reuse` when given (same size), else into a new texture.
SDL_Texture* TextureCache::Upload(const gfx::Bitmap& bitmap, SDL_Texture* reuse) {
  SDL_Texture* texture = reuse;
  if (!texture) {
    texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                bitmap.width(), bitmap.height());
    if (!texture) {
      if (!reported_)
        log::Error("A picture of {}x{} pixels cannot be shown: {}", bitmap.width(), bitmap.height(),
                   SDL_GetError());
      reported_ = true;
      return nullptr;
    }
    // This blend mode multiplies the colour by alpha itself, which is why the words uploaded must
    // be straight and not premultiplied.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  }
  // Uploads are rare; the staging copy is not kept.
  std::vector<std::uint32_t> words(static_cast<std::size_t>(bitmap.width()) * bitmap.height());
  ToStraightArgb(bitmap, words.data(), bitmap.width());
  // SDL wants the pitch in bytes: four per pixel.
  SDL_UpdateTexture(texture, nullptr, words.data(), bitmap.width() * 4);
  bool opaque = true;
  for (const std::uint32_t w : words) opaque = opaque && (w >> 24) == 255;
  // Written on every upload, since a reused texture may have gained or lost see-through pixels.
  opaque_[texture] = opaque;
  return texture;
}

SDL_Texture* TextureCache::Get(const gfx::Bitmap& bitmap) {
  Entry& e = entries_[&bitmap];
  e.lastUsed = frame_;
  if (e.texture && e.version == bitmap.version()) return e.texture;
  // Upload can refill only a texture of the same size, so a resized picture needs a new one.
  if (e.texture && (e.width != bitmap.width() || e.height != bitmap.height())) {
    opaque_.erase(e.texture);
    SDL_DestroyTexture(e.texture);
    e.texture = nullptr;
  }
  e.texture = Upload(bitmap, e.texture);
  if (!e.texture) {
    // No null entry is left behind, so the next call simply tries again.
    entries_.erase(&bitmap);
    return nullptr;
  }
  e.width = bitmap.width();
  e.height = bitmap.height();
  e.version = bitmap.version();
  return e.texture;
}

SDL_Texture* TextureCache::GetScaled(const gfx::Bitmap& bitmap, SDL_Rect src, int width, int height,
                                     bool flipX, bool flipY, gfx::Rgba8 tint) {
  // The version is part of the key: a changed picture misses here, and its old parts are left to
  // age out or be trimmed.
  const ScaledKey key{&bitmap, bitmap.version(), src.x, src.y, src.w, src.h,
                      width,   height,           flipX, flipY, tint};
  if (auto it = scaled_.find(key); it != scaled_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  gfx::Bitmap scaled(width, height);
  gfx::Painter painter(scaled);
  painter.DrawImage(&bitmap,
                    {float(src.x), float(src.y), float(src.x + src.w), float(src.y + src.h)},
                    {0, 0, float(width), float(height)}, tint, flipX, flipY);
  SDL_Texture* texture = Upload(scaled, nullptr);
  if (!texture) return nullptr;
  scaled_[key] = {texture, bitmap.version(), width, height, frame_};
  scaledPixels_ += static_cast<std::int64_t>(width) * height;
  // Must follow the insertion: the new entry carries this frame's number, so trimming cannot free
  // the texture about to be returned.
  TrimScaled();
  return texture;
}

void TextureCache::TrimScaled() {
  // The least recently drawn go first; what this frame draws stays.
  while (scaledPixels_ > kScaledPixelBudget) {
    auto oldest = scaled_.end();
    for (auto it = scaled_.begin(); it != scaled_.end(); ++it)
      if (it->second.lastUsed != frame_ &&
          (oldest == scaled_.end() || it->second.lastUsed < oldest->second.lastUsed))
        oldest = it;
    // Everything left was drawn this frame, so the budget may be exceeded for now.
    if (oldest == scaled_.end()) return;
    scaledPixels_ -= static_cast<std::int64_t>(oldest->second.width) * oldest->second.height;
    opaque_.erase(oldest->second.texture);
    SDL_DestroyTexture(oldest->second.texture);
    scaled_.erase(oldest);
  }
}

void TextureCache::EndFrame() {
  ++frame_;
  auto drop = [&](auto& map, bool counted) {
    for (auto it = map.begin(); it != map.end();) {
      // A texture last drawn in frame 10 goes when the counter reaches 611, after 600 frames
      // without it.
      if (frame_ - it->second.lastUsed > static_cast<std::uint64_t>(kKeepFrames)) {
        // Only scaled parts count towards the pixel budget; whole pictures never entered the sum.
        if (counted)
          scaledPixels_ -= static_cast<std::int64_t>(it->second.width) * it->second.height;
        opaque_.erase(it->second.texture);
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = map.erase(it);
      } else {
        ++it;
      }
    }
  };
  drop(entries_, false);
  drop(scaled_, true);
}

}  // namespace engine::render
