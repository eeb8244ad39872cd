#pragma once
// Plays a recorded frame onto one SDL renderer (a window's, or the software renderer of the
// headless frame), so both draw the same way: pictures from their textures, glyphs from the
// atlas, rectangles, gradients and radial fills as SDL geometry, each clipped as recorded.
// Destination rectangles are snapped to the pixels whose centres they cover, as the software
// rasterizer does. Owns the textures it made; destroy it before its renderer. Main thread only.
#include <vector>

#include <SDL.h>

#include "GlyphAtlas.h"
#include "TextureCache.h"
#include "engine/gfx/DrawList.h"

namespace engine::render {

class DrawListPlayer {
 public:
  explicit DrawListPlayer(SDL_Renderer* renderer);

  // Draws the whole frame into the renderer's current target (cleared to black first unless the
  // list begins by covering it).
  void Play(const gfx::DrawList& list);
  // The same, only inside `area` (what is outside stays as it is in the target).
  void Play(const gfx::DrawList& list, gfx::RectI area);
  const TextureCache& textures() const { return textures_; }

 private:
  void Image(const gfx::DrawCommand& c);
  void Gradient(const gfx::DrawCommand& c);
  void Mask(const gfx::DrawCommand& c);
  void Radial(const gfx::DrawCommand& c);

  SDL_Renderer* renderer_;
  bool scalesOnCpu_ = false;  // the software renderer: stretched pictures come pre-scaled
  TextureCache textures_;
  GlyphAtlas glyphs_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine::render
