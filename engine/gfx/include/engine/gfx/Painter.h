#pragma once
// The drawing interface of components: filled and shaded rectangles, stretched and nine-sliced
// pictures, horizontal/vertical/radial fills, coverage masks (glyphs), all alpha-blended and
// clipped to one rectangle. Pixel space: origin top-left, y down, right/bottom edges exclusive.
//
// A Painter either rasterizes in software into a Bitmap, or records what it is asked to draw
// into a DrawList that the renderer plays onto its textures (the frame of the game, in a window
// and headless). Both give the same picture within rounding. A Painter borrows its target; the
// rasterizer allocates nothing while drawing.
#include "engine/gfx/Bitmap.h"

namespace engine::gfx {

struct DrawList;
struct DrawCommand;

struct RectF {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool Contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  friend bool operator==(const RectF&, const RectF&) = default;
};

struct RectI {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  friend bool operator==(const RectI&, const RectI&) = default;
};

RectI Intersect(RectI a, RectI b);
// The parts of `a` outside `hole` as up to four rectangles that do not overlap (the band above,
// the band below, then left and right of the hole); returns how many were written to `out`.
int Subtract(RectI a, RectI hole, RectI out[4]);
// The pixels whose centres lie inside r.
RectI PixelCover(RectF r);

// Edges of a nine-slice picture in source pixels, in the order left, bottom, right, top.
struct Border {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
};

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };

// Fill origins: horizontal 0 left / 1 right; vertical 0 bottom / 1 top; radial 0 bottom,
// 1 right, 2 top, 3 left.
struct Fill {
  FillMethod method = FillMethod::Horizontal;
  int origin = 0;
  float amount = 1.f;
  bool clockwise = true;
};

class Painter {
 public:
  explicit Painter(Bitmap& target);
  // Records into `list`, whose size it keeps (DrawList::Reset sets it).
  explicit Painter(DrawList& list);

  int width() const { return width_; }
  int height() const { return height_; }
  // The picture drawn into; an empty picture for a recording painter.
  Bitmap& target();
  // The clip is always kept inside the target.
  void SetClip(RectI clip);
  void ResetClip();
  RectI clip() const { return clip_; }

  void FillRect(RectF r, Rgba8 colour);
  void FillGradient(RectF r, Rgba8 top, Rgba8 bottom);
  // Stretches the source rectangle (source pixels) over dst with bilinear filtering; the tint
  // multiplies every sample. A null source draws the tint as a solid rectangle.
  void DrawImage(const Bitmap* src, RectF srcRect, RectF dst, Rgba8 tint, bool flipX = false,
                 bool flipY = false);
  void DrawImage(const Bitmap* src, RectF dst, Rgba8 tint);
  // Corners keep their size times borderScale, edges stretch along one axis, the centre both.
  void DrawNineSlice(const Bitmap* src, Border border, RectF dst, float borderScale, Rgba8 tint);
  // The part of the picture the fill amount reveals.
  void DrawFilled(const Bitmap* src, RectF dst, Rgba8 tint, const Fill& fill);
  void DrawMask(const AlphaMask& mask, int x, int y, Rgba8 colour);
  // Draws what another painter recorded (inside that list's clips and this painter's clip).
  void Append(const DrawList& recorded);

 private:
  template <class Coverage>
  void Blit(const Bitmap* src, RectF srcRect, RectF dst, Rgba8 tint, bool flipX, bool flipY,
            const Coverage& coverage);
  // The common case of a picture at its own size, untinted: row copies, no filtering.
  void BlitExact(const Bitmap& src, int sx, int sy, RectI px);
  // Appends a command clipped as the painter is now; false when it would draw nothing.
  bool Record(const DrawCommand& c);

  Bitmap* target_ = nullptr;
  DrawList* list_ = nullptr;
  int width_ = 0, height_ = 0;
  RectI clip_;
};

}  // namespace engine::gfx
