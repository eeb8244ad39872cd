#pragma once
// The textures of the pictures a frame draws, on one SDL renderer: each picture is uploaded when
// it is first drawn or has changed (a new version), and freed once it has not been drawn for a
// while. Pictures are premultiplied; textures hold straight alpha, with the colour of fully clear
// pixels taken from a neighbour, so filtering does not darken the edges.
//
// A renderer that draws on the CPU stretches and tints pictures slowly (and allocates while it
// stretches), so for it a stretched or tinted part of a picture (a nine-slice edge, a tile at the
// camera's zoom, a see-through panel) is scaled and tinted once by our own filter into a texture
// of its own and then copied pixel for pixel; those textures are kept within a pixel budget, the
// least recently drawn going first. Main thread only.
#include <cstdint>
#include <unordered_map>

#include <SDL.h>

#include "engine/gfx/Bitmap.h"

namespace engine::render {

class TextureCache {
 public:
  explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Null (logged once) when the renderer refuses the texture.
  SDL_Texture* Get(const gfx::Bitmap& bitmap);
  // The part `src` of the picture scaled to width x height, mirrored and tinted as asked, to be
  // copied 1:1 untinted.
  SDL_Texture* GetScaled(const gfx::Bitmap& bitmap, SDL_Rect src, int width, int height, bool flipX,
                         bool flipY, gfx::Rgba8 tint);
  // True when every pixel of the picture last uploaded for this texture is opaque.
  bool opaque(SDL_Texture* texture) const;
  // Call once per frame played: frees textures left unused for kKeepFrames frames.
  void EndFrame();
  std::size_t size() const { return entries_.size() + scaled_.size(); }

  static constexpr int kKeepFrames = 600;
  static constexpr std::int64_t kScaledPixelBudget = 6 * 1024 * 1024;

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    std::uint64_t version = 0;
    int width = 0, height = 0;
    std::uint64_t lastUsed = 0;
  };
  struct ScaledKey {
    const gfx::Bitmap* bitmap;
    std::uint64_t version;
    int x, y, w, h, width, height;
    bool flipX, flipY;
    gfx::Rgba8 tint;
    bool operator==(const ScaledKey&) const = default;
  };
  struct ScaledHash {
    std::size_t operator()(const ScaledKey& k) const;
  };
  SDL_Texture* Upload(const gfx::Bitmap& bitmap, SDL_Texture* reuse);
  void TrimScaled();

  SDL_Renderer* renderer_;
  std::unordered_map<const gfx::Bitmap*, Entry> entries_;
  std::unordered_map<ScaledKey, Entry, ScaledHash> scaled_;
  std::unordered_map<SDL_Texture*, bool> opaque_;
  std::int64_t scaledPixels_ = 0;
  std::uint64_t frame_ = 0;
  bool reported_ = false;
};

// Straight-alpha ARGB8888 words of a premultiplied picture (see above).
void ToStraightArgb(const gfx::Bitmap& bitmap, std::uint32_t* out, int pitchWords);

}  // namespace engine::render
