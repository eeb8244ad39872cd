/*
 * Implements the software painter behind the generated pictures. A shape is a function giving the
 * distance from a point to its edge; Shape and Flat sample it at pixel centres, turn the distance
 * into coverage and hand the result to Blend, which composites it over the stored pixels. Later
 * calls therefore cover earlier ones, and callers paint from back to front. Colours stay as
 * straight-alpha floats until ToBitmap rounds and premultiplies them, which Save does before
 * writing a PNG.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace artgen {

Col Hex(std::uint32_t rgb) {
  return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f};
}
Col Mix(Col a, Col b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Col Scale(Col c, float k) {
  return {c.r * k, c.g * k, c.b * k};
}
Col Add(Col a, Col b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}

float Rng::Next() {
  // An xorshift step: the three shifts must stay in this order to keep the sequence, and with it
  // the pictures. A zero state would stay zero; the constructor's offset keeps seed 0 away from
  // it.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and 1 is not
  // reached.
  return (state_ & 0xFFFFFF) / float(0x1000000);
}

float SdCircle(float x, float y, float cx, float cy, float r) {
  return std::hypot(x - cx, y - cy) - r;
}

float SdBox(float x, float y, float cx, float cy, float hw, float hh, float round) {
  // The box is shrunk by the rounding and the final subtraction grows it back, so the half sizes
  // include the rounded corners. With half sizes 10, no rounding and a point 13 and 14 from the
  // centre, q is (3, 4) and the distance 5.
  const float qx = std::abs(x - cx) - hw + round, qy = std::abs(y - cy) - hh + round;
  return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - round;
}

float SdCapsule(float x, float y, float ax, float ay, float bx, float by, float r) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  // Projects the point on the segment and clamps it to the ends, which gives round caps. Equal end
  // points give t = 0 and so a circle instead of a division by zero.
  const float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.f, 1.f) : 0.f;
  return std::hypot(px - dx * t, py - dy * t) - r;
}

float SdEllipse(float x, float y, float cx, float cy, float rx, float ry) {
  // Scaled circle distance: close enough for drawing.
  const float k = std::min(rx, ry);
  return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1.f) * k;
}

float SdTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
  // The sign of the winding, so the corners may be given in either order.
  const float orient = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) > 0 ? 1.f : -1.f;
  auto outside = [&](float x0, float y0, float x1, float y1) {
    const float ex = x1 - x0, ey = y1 - y0;
    const float len = std::max(std::hypot(ex, ey), 1e-6f);
    // The cross product over the edge's length is the distance to the edge's line, positive
    // outside. The lower limit on the length avoids dividing by zero when two corners coincide.
    return -orient * (ex * (y - y0) - ey * (x - x0)) / len;
  };
  return std::max({outside(ax, ay, bx, by), outside(bx, by, cx, cy), outside(cx, cy, ax, ay)});
}

Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h * 4, 0.f) {}

void Canvas::Blend(int x, int y, Col c, float alpha) {
  // Pixels off the canvas are dropped, so shapes and glows may run over its edges.
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || alpha <= 0) return;
  alpha = std::min(alpha, 1.f);
  float* p = &px_[(static_cast<std::size_t>(y) * w_ + x) * 4];
  // Source-over for straight alpha. Painting at 0.5 over a stored alpha of 0.5 gives 0.75, and the
  // new colour weighs 0.5 / 0.75, or two thirds.
  const float outA = alpha + p[3] * (1 - alpha);
  if (outA <= 0) return;
  auto ch = [&](float src, float dst) {
    return (src * alpha + dst * p[3] * (1 - alpha)) / outA;
  };
  p[0] = ch(std::clamp(c.r, 0.f, 1.f), p[0]);
  p[1] = ch(std::clamp(c.g, 0.f, 1.f), p[1]);
  p[2] = ch(std::clamp(c.b, 0.f, 1.f), p[2]);
  // Alpha is stored last because ch reads the old value for all three channels.
  p[3] = outA;
}

// Covers the whole canvas whatever clip is set.
void Canvas::Fill(const std::function<Col(float, float)>& shader, float alpha) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) Blend(x, y, shader(x + 0.5f, y + 0.5f), alpha);
}

void Canvas::Clip(float x0, float y0, float x1, float y1) {
  // Rounds outward so that partly touched pixels stay in: 10.3 to 20.2 keeps columns 10 to 20. The
  // upper bounds are exclusive.
  clip_ = {std::clamp(static_cast<int>(std::floor(x0)), 0, w_),
           std::clamp(static_cast<int>(std::floor(y0)), 0, h_),
           std::clamp(static_cast<int>(std::ceil(x1)), 0, w_),
           std::clamp(static_cast<int>(std::ceil(y1)), 0, h_)};
}

void Canvas::Shape(const std::function<float(float, float)>& sdf, Col base, float outline,
                   float shadow, float gloss) {
  if (shadow > 0) {
    for (int y = clip_.y0; y < clip_.y1; ++y)
      for (int x = clip_.x0; x < clip_.x1; ++x) {
        // Sampling up and to the left moves the shadow down and to the right. Its opacity is 0.35
        // deep inside, 0.175 on the edge and 0 at `shadow` pixels outside. It has its own pass so
        // that the body covers it.
        const float d = sdf(x + 0.5f - shadow * 0.6f, y + 0.5f - shadow);
        if (d < shadow)
          Blend(x, y, {0, 0, 0}, 0.35f * std::clamp(1 - (d + shadow) / (2 * shadow), 0.f, 1.f));
      }
  }
  for (int y = clip_.y0; y < clip_.y1; ++y)
    for (int x = clip_.x0; x < clip_.x1; ++x) {
      const float fx = x + 0.5f, fy = y + 0.5f;
      const float d = sdf(fx, fy);
      // A one-pixel ramp across the edge: full at d = -0.5, half at 0, nothing from 0.5 on.
      const float cover = std::clamp(0.5f - d, 0.f, 1.f);
      if (cover <= 0) continue;
      // Light from the top left: the gradient of the distance gives the surface's slope.
      const float gx = sdf(fx + 1, fy) - sdf(fx - 1, fy);
      const float gy = sdf(fx, fy + 1) - sdf(fx, fy - 1);
      // Goes from 0 at the edge to 1 at ten pixels inside, where the slope no longer counts and
      // the shade settles at 0.87.
      const float depth = std::clamp(-d / 10.f, 0.f, 1.f);
      // Facing the light the gradient is negative, so `lit` is small there and 1 - lit brightens.
      // On a straight left edge gx is -2, giving 0.15 and a shade near 1.09; a right edge gives
      // 0.85 and about 0.70.
      const float lit = std::clamp(0.5f + 0.35f * (gx + gy) * (1 - depth) * 0.5f, 0.f, 1.f);
      float k = 0.62f + 0.55f * (1 - lit) * (1 - depth) + 0.25f * depth;
      Col c = Scale(base, k);
      // A sheen along the lit rim.
      const float rim =
          std::clamp(1 - std::abs(d + 3.f) / 2.5f, 0.f, 1.f) * std::max(0.f, -(gx + gy) * 0.5f);
      // The sheen peaks three pixels inside the edge and fades out 2.5 pixels to either side of
      // that.
      c = Mix(c, {1, 1, 1}, gloss * rim);
      // Comes after the sheen so the outline stays dark. It is full at the edge and fades to
      // nothing `outline` pixels inside.
      if (outline > 0 && d > -outline)
        c = Mix(c, Scale(base, 0.22f), std::clamp((d + outline) / outline, 0.f, 1.f));
      Blend(x, y, c, cover);
    }
}

void Canvas::Flat(const std::function<float(float, float)>& sdf, Col c, float alpha) {
  for (int y = clip_.y0; y < clip_.y1; ++y)
    for (int x = clip_.x0; x < clip_.x1; ++x) {
      const float cover = std::clamp(0.5f - sdf(x + 0.5f, y + 0.5f), 0.f, 1.f);
      if (cover > 0) Blend(x, y, c, cover * alpha);
    }
}

void Canvas::Glow(float cx, float cy, float radius, Col c, float strength) {
  // Only the square around the radius is visited, and the clip is not consulted.
  const int x0 = std::max(0, static_cast<int>(cx - radius)),
            x1 = std::min(w_, static_cast<int>(cx + radius) + 1);
  const int y0 = std::max(0, static_cast<int>(cy - radius)),
            y1 = std::min(h_, static_cast<int>(cy + radius) + 1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const float t = 1 - std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
      // The squared falloff leaves a quarter of the strength halfway out. Going through Blend, the
      // glow mixes towards its colour and also raises the alpha of empty pixels.
      if (t > 0) Blend(x, y, c, strength * t * t);
    }
}

engine::gfx::Bitmap Canvas::ToBitmap() const {
  engine::gfx::Bitmap b(w_, h_);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const float* p = &px_[(static_cast<std::size_t>(y) * w_ + x) * 4];
      auto q = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
      };
      b.at(x, y) = engine::gfx::Premultiply({q(p[0]), q(p[1]), q(p[2]), q(p[3])});
    }
  return b;
}

bool Canvas::Save(const std::filesystem::path& file) const {
  std::error_code ec;
  // The error code is not checked here; a folder that could not be made shows up when SavePng
  // fails.
  std::filesystem::create_directories(file.parent_path(), ec);
  std::string error;
  if (!ToBitmap().SavePng(file, &error)) {
    std::fprintf(stderr, "velmora-artgen: %s\n", error.c_str());
    return false;
  }
  return true;
}

Col QualityColour(const std::string& quality) {
  if (quality == "MAGIC") return Hex(0x3d7bff);
  if (quality == "UNIQUE") return Hex(0x3fcf5a);
  if (quality == "LEGENDARY") return Hex(0xe0393a);
  if (quality == "EPIC") return Hex(0xf2c53d);
  // NORMAL and any unknown name end up here.
  return Hex(0x9a9a9a);
}

void IconSlot(Canvas& c, Col rim, float glow) {
  const float w = c.width(), h = c.height();
  c.Fill([&](float x, float y) {
    // The blend reaches the dark tone at about 0.54 of the width from the centre, so on a square
    // slot only the corners are fully dark.
    const float d = std::hypot(x - w / 2, y - h / 2) / (w * 0.7f);
    return Mix(Scale(rim, glow), Hex(0x14110f), std::clamp(d * 1.3f, 0.f, 1.f));
  });
  // A negated distance paints outside the box, which gives a frame from the canvas edge to 3
  // pixels in. The next one reaches 5 pixels and darkens this one too.
  c.Flat([&](float x, float y) { return -SdBox(x, y, w / 2, h / 2, w / 2 - 3, h / 2 - 3, 6); },
         Scale(rim, 0.9f), 0.9f);
  c.Flat([&](float x, float y) { return -SdBox(x, y, w / 2, h / 2, w / 2 - 5, h / 2 - 5, 5); },
         Hex(0x0b0908), 0.6f);
}

}  // namespace artgen
