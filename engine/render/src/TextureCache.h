#pragma once
// The textures of the pictures a frame draws, on one SDL renderer: each picture is uploaded when
// it is first drawn or has changed (a new version), and freed once it has not been drawn for a
// while. Pictures are premultiplied; textures hold straight alpha, with the colour of fully clear
// pixels taken from a neighbour, so filtering does not darken the edges. Main thread only.
#include <cstdint>
#include <unordered_map>

#include "engine/gfx/Bitmap.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine::render {

class TextureCache {
 public:
  explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Null (logged once) when the renderer refuses the texture.
  SDL_Texture* Get(const gfx::Bitmap& bitmap);
  // Call once per frame played: frees textures left unused for kKeepFrames frames.
  void EndFrame();
  std::size_t size() const { return entries_.size(); }

  static constexpr int kKeepFrames = 600;

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    std::uint64_t version = 0;
    int width = 0, height = 0;
    std::uint64_t lastUsed = 0;
  };
  SDL_Renderer* renderer_;
  std::unordered_map<const gfx::Bitmap*, Entry> entries_;
  std::uint64_t frame_ = 0;
  bool reported_ = false;
};

// Straight-alpha ARGB8888 words of a premultiplied picture (see above).
void ToStraightArgb(const gfx::Bitmap& bitmap, std::uint32_t* out, int pitchWords);

}  // namespace engine::render
