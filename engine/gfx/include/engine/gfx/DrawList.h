#pragma once
// A frame as a list of drawing commands: what a Painter was asked to draw, in order, with the
// clip of each command. The renderer plays a list onto its textures; two lists that compare equal
// draw the same pixels (a command names its picture by address and version), so an unchanged
// frame need not be drawn again. Plain value type; not thread-safe.
#include <cstdint>
#include <vector>

#include "engine/gfx/Bitmap.h"
#include "engine/gfx/Painter.h"

namespace engine::gfx {

struct DrawCommand {
  enum class Kind : std::uint8_t {
    Image,     // `bitmap` (or the colour alone when null) stretched from `src` over `dst`
    Gradient,  // `dst` filled from `colour` at the top to `colour2` at the bottom
    Mask,      // `mask` at the top-left of `dst` in `colour`
    Radial     // the part of `bitmap` a radial fill reveals (`fill`)
  };
  Kind kind = Kind::Image;
  bool flipX = false, flipY = false;
  RectI clip;
  RectF src, dst;
  Rgba8 colour, colour2;
  const Bitmap* bitmap = nullptr;
  const AlphaMask* mask = nullptr;
  std::uint64_t version = 0;  // of the bitmap, or the serial of the mask
  Fill fill;

  friend bool operator==(const DrawCommand& a, const DrawCommand& b) {
    return a.kind == b.kind && a.flipX == b.flipX && a.flipY == b.flipY && a.clip == b.clip &&
           a.src == b.src && a.dst == b.dst && a.colour == b.colour && a.colour2 == b.colour2 &&
           a.bitmap == b.bitmap && a.mask == b.mask && a.version == b.version &&
           a.fill.method == b.fill.method && a.fill.origin == b.fill.origin &&
           a.fill.amount == b.fill.amount && a.fill.clockwise == b.fill.clockwise;
  }
};

struct DrawList {
  int width = 0;
  int height = 0;
  std::vector<DrawCommand> commands;

  // Keeps the storage: recording a frame like the last one allocates nothing.
  void Reset(int w, int h) {
    width = w;
    height = h;
    commands.clear();
  }
  friend bool operator==(const DrawList&, const DrawList&) = default;
};

// The pixels a command may touch: its rectangle inside its clip.
RectI Footprint(const DrawCommand& c);

// A box holding every pixel that may differ between the frames two lists draw (empty when they
// draw the same): the footprints of the commands found in only one of them. Commands found in
// both, in the same order, draw the same on every other pixel.
RectI ChangedArea(const DrawList& before, const DrawList& after);

}  // namespace engine::gfx
