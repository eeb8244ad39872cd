/*
 * Draws rectangles, pictures and masks either straight into a Bitmap or, when built on a DrawList,
 * as commands to be replayed later by Append. Both ways use the same clip and the same pixel rule:
 * a pixel belongs to a shape when its centre does. Nine-slice and straight fills reduce to
 * DrawImage, which ends in Blit; Blit picks solid fill, whole-pixel copy or filtered sampling.
 * Colours are premultiplied before they reach BlendOver, the one place where partly clear pixels
 * are mixed in.
 */
#include "engine/gfx/Painter.h"

#include "engine/gfx/DrawList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <vector>

namespace engine::gfx {
namespace {

// a*b/255 rounded, exact for 8-bit inputs.
inline std::uint32_t Mul255(std::uint32_t a, std::uint32_t b) {
  // Adding 128 rounds, and adding x / 256 before the shift stands in for dividing by 255: 200 *
  // 128 gives x = 25728, then 25828 >> 8 = 100.
  std::uint32_t x = a * b + 128;
  return (x + (x >> 8)) >> 8;
}

// The source colour must already be premultiplied. White at alpha 128 over a channel of 100 gives
// 128 + Mul255(100, 127) = 178. The caps stop a sum that passes 255 from wrapping round to a dark
// value.
inline void BlendOver(Pixel& d, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                      std::uint32_t a) {
  if (a == 0) return;
  if (a == 255) {
    d = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
         255};
    return;
  }
  const std::uint32_t k = 255 - a;
  d.r = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, r + Mul255(d.r, k)));
  d.g = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, g + Mul255(d.g, k)));
  d.b = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, b + Mul255(d.b, k)));
  d.a = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, a + Mul255(d.a, k)));
}

// Two 8-bit channels per 32-bit word, each in a 16-bit lane: a lane's a*(256-w) + b*w stays below
// 65536, so the four channels of a pixel blend with two multiplications per weight.
inline std::uint32_t Word(const Pixel& p) {
  return static_cast<std::uint32_t>(p.r) | static_cast<std::uint32_t>(p.g) << 8 |
         static_cast<std::uint32_t>(p.b) << 16 | static_cast<std::uint32_t>(p.a) << 24;
}

// Blends all four channels with w from 0 to 256; for one channel, 100 and 200 at w = 64 give
// (19200 + 12800) >> 8 = 125. The mask after the shift drops the bits that slide from the upper
// lane into the lower one.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  constexpr std::uint32_t kLanes = 0x00FF00FF;
  const std::uint32_t rb = (((a & kLanes) * (256 - w) + (b & kLanes) * w) >> 8) & kLanes;
  const std::uint32_t ga =
      ((((a >> 8) & kLanes) * (256 - w) + ((b >> 8) & kLanes) * w) >> 8) & kLanes;
  return rb | ga << 8;
}

// Blit recognises this type at compile time and only then considers the whole-pixel copy, which
// asks no coverage.
struct FullCoverage {
  bool operator()(float, float) const { return true; }
};

}  // namespace

// Disjoint inputs would give a rectangle with its edges crossed; a default one is returned
// instead, so callers need only test for empty.
RectI Intersect(RectI a, RectI b) {
  RectI r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  if (r.empty()) return {};
  return r;
}

// Writes up to four rectangles that do not overlap, so out needs room for four. The bands above
// and below take the full width, the side pieces only the height of the cut. Taking {2,3,6,7} out
// of {0,0,10,10} leaves {0,0,10,3}, {0,7,10,10}, {0,3,2,7} and {6,3,10,7}. A hole that covers
// everything returns 0.
int Subtract(RectI a, RectI hole, RectI out[4]) {
  if (a.empty()) return 0;
  const RectI cut = Intersect(a, hole);
  if (cut.empty()) {
    out[0] = a;
    return 1;
  }
  int n = 0;
  auto put = [&](RectI r) {
    if (!r.empty()) out[n++] = r;
  };
  put({a.x0, a.y0, a.x1, cut.y0});
  put({a.x0, cut.y1, a.x1, a.y1});
  put({a.x0, cut.y0, cut.x0, cut.y1});
  put({cut.x1, cut.y0, a.x1, cut.y1});
  return n;
}

RectI PixelCover(RectF r) {
  return {static_cast<int>(std::ceil(r.x0 - 0.5f)), static_cast<int>(std::ceil(r.y0 - 0.5f)),
          static_cast<int>(std::ceil(r.x1 - 0.5f)), static_cast<int>(std::ceil(r.y1 - 0.5f))};
}

// The size is read once here and bounds every clip, so the bitmap must not shrink or go away while
// the painter is in use.
Painter::Painter(Bitmap& target)
    : target_(&target), width_(target.width()), height_(target.height()) {
  ResetClip();
}

Painter::Painter(DrawList& list) : list_(&list), width_(list.width), height_(list.height) {
  ResetClip();
}

// While recording there is no bitmap, so a shared empty one stands in.
Bitmap& Painter::target() {
  static Bitmap none;
  return target_ ? *target_ : none;
}

// Replaces the previous clip rather than narrowing it. Cutting it to the surface is what lets the
// drawing loops index rows without bounds checks of their own.
void Painter::SetClip(RectI clip) {
  clip_ = Intersect(clip, {0, 0, width_, height_});
}
void Painter::ResetClip() {
  clip_ = {0, 0, width_, height_};
}

// Returns true when the command has been dealt with, including when it falls outside the clip and
// is dropped. The clip stored is the one in force now, whatever the caller put in the command.
bool Painter::Record(const DrawCommand& c) {
  if (!list_) return false;
  const RectI px = c.kind == DrawCommand::Kind::Mask
                       ? RectI{int(c.dst.x0), int(c.dst.y0), int(c.dst.x1), int(c.dst.y1)}
                       : PixelCover(c.dst);
  if (Intersect(px, clip_).empty()) return true;
  list_->commands.push_back(c);
  list_->commands.back().clip = clip_;
  return true;
}

void Painter::FillRect(RectF r, Rgba8 colour) {
  FillGradient(r, colour, colour);
}

void Painter::FillGradient(RectF r, Rgba8 top, Rgba8 bottom) {
  if (list_) {
    if (top.a == 0 && bottom.a == 0) return;
    DrawCommand c;
    // A flat colour is recorded as an image without a bitmap; on replay Blit paints that as a
    // solid tint.
    c.kind = top == bottom ? DrawCommand::Kind::Image : DrawCommand::Kind::Gradient;
    c.dst = r;
    c.colour = top;
    c.colour2 = bottom;
    Record(c);
    return;
  }
  const RectI px = Intersect(PixelCover(r), clip_);
  if (px.empty()) return;
  if (top == bottom && top.a == 255) {  // opaque: plain row fills
    const Pixel p = Premultiply(top);
    for (int y = px.y0; y < px.y1; ++y) {
      Pixel* row = target_->row(y);
      std::fill(row + px.x0, row + px.x1, p);
    }
    return;
  }
  // Keeps the division below from meeting a zero height.
  const float h = std::max(1.f, r.height());
  for (int y = px.y0; y < px.y1; ++y) {
    // Taken at the row's centre: for a height of 4 the first row has t = 0.125, so a channel going
    // from 0 to 200 starts at 25. Mixing is done on plain colours and the result premultiplied
    // afterwards.
    const float t = std::clamp((y + 0.5f - r.y0) / h, 0.f, 1.f);
    auto mix = [&](std::uint8_t a, std::uint8_t b) {
      return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
    };
    const Pixel p = Premultiply(
        {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), mix(top.a, bottom.a)});
    Pixel* row = target_->row(y);
    for (int x = px.x0; x < px.x1; ++x) BlendOver(row[x], p.r, p.g, p.b, p.a);
  }
}

// Maps each target pixel centre back into the source rectangle s and blends what it finds there.
// The work is ordered from cheap to dear: reject, solid colour, whole-pixel copy, then sampling
// with a column table. Coverage is asked at pixel centres, in target coordinates.
template <class Coverage>
void Painter::Blit(const Bitmap* src, RectF s, RectF dst, Rgba8 tint, bool flipX, bool flipY,
                   const Coverage& coverage) {
  if (dst.width() <= 0 || dst.height() <= 0) return;
  const RectI px = Intersect(PixelCover(dst), clip_);
  if (px.empty()) return;
  const Pixel t = Premultiply(tint);
  if (t.a == 0) return;
  // Without a picture the tint itself is painted, still subject to coverage.
  if (!src || src->empty()) {
    for (int y = px.y0; y < px.y1; ++y) {
      Pixel* row = target_->row(y);
      for (int x = px.x0; x < px.x1; ++x)
        if (coverage(x + 0.5f, y + 0.5f)) BlendOver(row[x], t.r, t.g, t.b, t.a);
    }
    return;
  }
  // Source pixels per target pixel; the early return on an empty dst keeps these divisions valid.
  const float sx = s.width() / dst.width();
  const float sy = s.height() / dst.height();
  // Samples stay inside the source rectangle, so nine-slice patches do not bleed into each other.
  const int minX = std::clamp(static_cast<int>(std::floor(s.x0)), 0, src->width() - 1);
  const int minY = std::clamp(static_cast<int>(std::floor(s.y0)), 0, src->height() - 1);
  // The far edge is exclusive, so s.x1 = 10 makes column 9 the last. The lower bound minX keeps
  // the range in order even for a source of no width, as the later clamps require.
  const int maxX = std::clamp(static_cast<int>(std::ceil(s.x1)) - 1, minX, src->width() - 1);
  const int maxY = std::clamp(static_cast<int>(std::ceil(s.y1)) - 1, minY, src->height() - 1);
  // A picture drawn at its own size samples whole pixels: no filtering needed.
  const bool exact = std::fabs(sx - 1.f) < 1e-4f && std::fabs(sy - 1.f) < 1e-4f;
  const bool white = t.r == 255 && t.g == 255 && t.b == 255 && t.a == 255;
  if constexpr (std::is_same_v<Coverage, FullCoverage>) {
    if (exact && white && !flipX && !flipY) {
      // Whole source pixels, one to one, when the whole run stays inside the source rectangle.
      const int cx = static_cast<int>(px.x0 + 0.5f - dst.x0 + s.x0);
      // The clipped start carries over to the source: dst.y0 = 10, s.y0 = 4 and a clip that starts
      // at row 13 give 13.5 - 10 + 4 = 7.5, so row 7.
      const int cy = static_cast<int>(px.y0 + 0.5f - dst.y0 + s.y0);
      // BlitExact does not clamp, so a run that would leave the source rectangle takes the slower
      // path.
      if (cx >= minX && cy >= minY && cx + (px.x1 - px.x0) - 1 <= maxX &&
          cy + (px.y1 - px.y0) - 1 <= maxY)
        return BlitExact(*src, cx, cy, px);
    }
  }
  // The source columns and weights are the same on every row: worked out once.
  struct Column {
    int x0, x1;
    std::uint32_t w;
  };
  // Kept between calls to reuse its memory, with one table per thread.
  static thread_local std::vector<Column> columns;
  columns.resize(static_cast<std::size_t>(px.x1 - px.x0));
  for (int x = px.x0; x < px.x1; ++x) {
    float u = (x + 0.5f - dst.x0) * sx;
    // A flip counts from the far edge: over a source of 0 to 8 at its own size, the first target
    // pixel has u = 0.5, which becomes 7.5 and so column 7.
    u = flipX ? s.x1 - u : s.x0 + u;
    Column& c = columns[static_cast<std::size_t>(x - px.x0)];
    if (exact) {
      c = {std::clamp(static_cast<int>(u), minX, maxX), 0, 0};
      c.x1 = c.x0;
      continue;
    }
    // Source pixel centres lie at halves, so half a pixel is taken off before splitting into
    // column and weight. For u = 3.25, fx is 2.75: columns 2 and 3 with w = 192 out of 256 towards
    // column 3.
    const float fx = u - 0.5f;
    c.x0 = std::clamp(static_cast<int>(std::floor(fx)), minX, maxX);
    c.x1 = std::min(c.x0 + 1, maxX);
    c.w = static_cast<std::uint32_t>((fx - std::floor(fx)) * 256.f);
  }
  for (int y = px.y0; y < px.y1; ++y) {
    float v = (y + 0.5f - dst.y0) * sy;
    v = flipY ? s.y1 - v : s.y0 + v;
    Pixel* row = target_->row(y);
    const float fy = v - 0.5f;
    const int y0 = std::clamp(static_cast<int>(std::floor(fy)), minY, maxY);
    const int y1 = std::min(y0 + 1, maxY);
    const std::uint32_t wy = exact ? 0 : static_cast<std::uint32_t>((fy - std::floor(fy)) * 256.f);
    const Pixel* r0 = src->row(exact ? std::clamp(static_cast<int>(v), minY, maxY) : y0);
    const Pixel* r1 = src->row(y1);
    for (int x = px.x0; x < px.x1; ++x) {
      if (!coverage(x + 0.5f, y + 0.5f)) continue;
      const Column& c = columns[static_cast<std::size_t>(x - px.x0)];
      std::uint32_t r, g, b, a;
      if (exact) {
        const Pixel& p = r0[c.x0];
        r = p.r, g = p.g, b = p.b, a = p.a;
      } else {
        const Pixel &p00 = r0[c.x0], &p01 = r0[c.x1], &p10 = r1[c.x0], &p11 = r1[c.x1];
        if ((p00.a | p01.a | p10.a | p11.a) == 0) continue;  // clear around a picture
        // Filtering premultiplied values keeps clear neighbours from lending a colour of their own
        // to soft edges. Columns are mixed within each of the two rows first, then the rows with
        // wy.
        const std::uint32_t v =
            Lerp(Lerp(Word(p00), Word(p01), c.w), Lerp(Word(p10), Word(p11), c.w), wy);
        r = v & 0xFF, g = v >> 8 & 0xFF, b = v >> 16 & 0xFF, a = v >> 24;
      }
      if (white)
        BlendOver(row[x], r, g, b, a);
      else
        BlendOver(row[x], Mul255(r, t.r), Mul255(g, t.g), Mul255(b, t.b), Mul255(a, t.a));
    }
  }
}

// Needs px inside the target and the matching run inside the source, both of which Blit has
// checked. It applies no tint, so it serves only plain white.
void Painter::BlitExact(const Bitmap& src, int sx, int sy, RectI px) {
  const int n = px.x1 - px.x0;
  for (int y = px.y0; y < px.y1; ++y) {
    const Pixel* in = src.row(sy + y - px.y0) + sx;
    Pixel* out = target_->row(y) + px.x0;
    for (int i = 0; i < n; ++i) {
      // Opaque pixels are copied and clear ones skipped; only the rest pay for a blend.
      const Pixel p = in[i];
      if (p.a == 255)
        out[i] = p;
      else if (p.a != 0)
        BlendOver(out[i], p.r, p.g, p.b, p.a);
    }
  }
}

void Painter::DrawImage(const Bitmap* src, RectF srcRect, RectF dst, Rgba8 tint, bool flipX,
                        bool flipY) {
  if (list_) {
    if (tint.a == 0 || dst.width() <= 0 || dst.height() <= 0) return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::Image;
    c.flipX = flipX;
    c.flipY = flipY;
    c.src = srcRect;
    c.dst = dst;
    c.colour = tint;
    // The command keeps a bare pointer, so the bitmap must live until the list is replayed. An
    // empty bitmap is stored as none, which draws the same solid tint as the direct path.
    if (src && !src->empty()) {
      c.bitmap = src;
      c.version = src->version();
    }
    Record(c);
    return;
  }
  Blit(src, srcRect, dst, tint, flipX, flipY, FullCoverage{});
}

void Painter::DrawImage(const Bitmap* src, RectF dst, Rgba8 tint) {
  const RectF whole{0, 0, src ? float(src->width()) : 0.f, src ? float(src->height()) : 0.f};
  DrawImage(src, whole, dst, tint);
}

// Cuts source and target into three columns and three rows: corners keep their scaled size, edges
// stretch one way and the centre both. Without a picture or border it is a plain stretched image.
void Painter::DrawNineSlice(const Bitmap* src, Border border, RectF dst, float borderScale,
                            Rgba8 tint) {
  if (!src || src->empty() || border.empty()) return DrawImage(src, dst, tint);
  const float w = float(src->width()), h = float(src->height());
  // Corners shrink together when the target is smaller than both borders.
  float l = border.left * borderScale, r = border.right * borderScale;
  float t = border.top * borderScale, b = border.bottom * borderScale;
  if (l + r > dst.width() && l + r > 0) {
    // With scaled borders of 30 and 30 on a target 40 wide, k is 2/3 and both become 20, leaving
    // no room for the middle column. DrawImage drops cells without width.
    const float k = dst.width() / (l + r);
    l *= k, r *= k;
  }
  if (t + b > dst.height() && t + b > 0) {
    const float k = dst.height() / (t + b);
    t *= k, b *= k;
  }
  // Source cuts stay in unscaled picture pixels; borderScale affects only the target cuts below.
  const float sx[4] = {0, border.left, w - border.right, w};
  const float sy[4] = {0, border.top, h - border.bottom, h};
  const float dx[4] = {dst.x0, dst.x0 + l, dst.x1 - r, dst.x1};
  const float dy[4] = {dst.y0, dst.y0 + t, dst.y1 - b, dst.y1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      DrawImage(src, {sx[i], sy[j], sx[i + 1], sy[j + 1]}, {dx[i], dy[j], dx[i + 1], dy[j + 1]},
                tint);
}

// Trims target and source by the same share, so a picture is uncovered rather than squeezed. An
// amount of 0.25 with a 40-pixel picture on a target 100 wide draws source 0 to 10 on target 0 to
// 25. The radial method keeps both whole and tests each pixel's angle instead.
void Painter::DrawFilled(const Bitmap* src, RectF dst, Rgba8 tint, const Fill& fill) {
  const float amount = std::clamp(fill.amount, 0.f, 1.f);
  if (amount <= 0.f) return;
  const RectF whole{0, 0, src ? float(src->width()) : 0.f, src ? float(src->height()) : 0.f};
  RectF d = dst, s = whole;
  switch (fill.method) {
    case FillMethod::Horizontal:
      if (fill.origin == 0) {
        d.x1 = d.x0 + dst.width() * amount, s.x1 = s.x0 + whole.width() * amount;
      } else {
        d.x0 = d.x1 - dst.width() * amount, s.x0 = s.x1 - whole.width() * amount;
      }
      return DrawImage(src, s, d, tint);
    case FillMethod::Vertical:
      if (fill.origin == 0) {
        // Origin 0 grows from the bottom; y runs downwards, so it is the top edge that moves.
        d.y0 = d.y1 - dst.height() * amount, s.y0 = s.y1 - whole.height() * amount;
      } else {
        d.y1 = d.y0 + dst.height() * amount, s.y1 = s.y0 + whole.height() * amount;
      }
      return DrawImage(src, s, d, tint);
    case FillMethod::Radial360: {
      if (amount >= 1.f) return DrawImage(src, dst, tint);
      const float cx = (dst.x0 + dst.x1) * 0.5f, cy = (dst.y0 + dst.y1) * 0.5f;
      // Angle of the origin direction, measured clockwise on screen from "up".
      constexpr float kPi = std::numbers::pi_v<float>;
      // Origins 0 to 3 mean down, right, up and left; the mask keeps other values inside the
      // array.
      const float start = std::array<float, 4>{kPi, kPi / 2, 0, 3 * kPi / 2}[fill.origin & 3];
      const float sweep = amount * 2 * kPi;
      auto inside = [=](float x, float y) {
        float a = std::atan2(x - cx, cy - y);  // clockwise from up
        a = fill.clockwise ? a - start : start - a;
        // Before the shift the angle lies between -2.5 pi and 2.5 pi, so adding 4 pi makes it
        // positive and fmod brings it into one turn. Origin 2, clockwise, amount 0.25 then covers
        // the quarter from up to right.
        a = std::fmod(a + 4 * kPi, 2 * kPi);
        return a < sweep;
      };
      if (list_) {
        if (tint.a == 0 || dst.width() <= 0 || dst.height() <= 0) return;
        DrawCommand c;
        // A command cannot carry the coverage function, so the fill settings are stored and Append
        // calls DrawFilled to build it again.
        c.kind = DrawCommand::Kind::Radial;
        c.src = whole;
        c.dst = dst;
        c.colour = tint;
        c.fill = fill;
        c.fill.amount = amount;
        if (src && !src->empty()) {
          c.bitmap = src;
          c.version = src->version();
        }
        Record(c);
        return;
      }
      return Blit(src, whole, dst, tint, false, false, inside);
    }
  }
}

void Painter::DrawMask(const AlphaMask& mask, int x, int y, Rgba8 colour) {
  if (list_) {
    if (colour.a == 0 || mask.width <= 0 || mask.height <= 0) return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::Mask;
    c.dst = {float(x), float(y), float(x + mask.width), float(y + mask.height)};
    c.colour = colour;
    // Only the address is kept, so the mask must outlive the recorded list.
    c.mask = &mask;
    c.version = mask.serial;
    Record(c);
    return;
  }
  const RectI px = Intersect({x, y, x + mask.width, y + mask.height}, clip_);
  if (px.empty()) return;
  const Pixel c = Premultiply(colour);
  for (int yy = px.y0; yy < px.y1; ++yy) {
    const std::uint8_t* m = mask.alpha.data() + static_cast<std::size_t>(yy - y) * mask.width - x;
    Pixel* row = target_->row(yy);
    for (int xx = px.x0; xx < px.x1; ++xx) {
      // m was moved back by x, so target columns index it directly: with x = 100, column 103 reads
      // mask column 3.
      const std::uint32_t k = m[xx];
      if (k == 0) continue;
      // Coverage scales alpha along with the colour, which keeps the result premultiplied.
      BlendOver(row[xx], Mul255(c.r, k), Mul255(c.g, k), Mul255(c.b, k), Mul255(c.a, k));
    }
  }
}

// Replays commands in order, each under its own clip narrowed by the painter's current one. When
// this painter records too, the commands are copied across instead of drawn. The list passed in
// must not be the one being recorded into, since that would grow it during the loop.
void Painter::Append(const DrawList& recorded) {
  const RectI saved = clip_;
  for (const DrawCommand& c : recorded.commands) {
    clip_ = Intersect(c.clip, saved);
    if (clip_.empty()) continue;
    if (list_) {
      if (Intersect(Footprint(c), clip_).empty()) continue;
      list_->commands.push_back(c);
      list_->commands.back().clip = clip_;
      continue;
    }
    switch (c.kind) {
      case DrawCommand::Kind::Image:
        DrawImage(c.bitmap, c.src, c.dst, c.colour, c.flipX, c.flipY);
        break;
      case DrawCommand::Kind::Gradient:
        FillGradient(c.dst, c.colour, c.colour2);
        break;
      case DrawCommand::Kind::Mask:
        if (c.mask) DrawMask(*c.mask, int(c.dst.x0), int(c.dst.y0), c.colour);
        break;
      case DrawCommand::Kind::Radial:
        DrawFilled(c.bitmap, c.dst, c.colour, c.fill);
        break;
    }
  }
  // The drawing calls read clip_, so the loop changed it for each command; the caller's clip comes
  // back here.
  clip_ = saved;
}

}  // namespace engine::gfx
