#pragma once
// Painting helpers of the content generator: a float canvas filled through signed-distance shapes
// with anti-aliased edges, shading and outlines, a fixed palette per item quality and a
// deterministic random source. Everything the generator draws is a pure function of its inputs.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Noise.h"
#include "engine/gfx/Bitmap.h"

namespace artgen {

struct Col {
  float r = 0, g = 0, b = 0;
};
Col Hex(std::uint32_t rgb);
Col Mix(Col a, Col b, float t);
Col Scale(Col c, float k);
Col Add(Col a, Col b);

// Deterministic random numbers from a seed.
class Rng {
 public:
  explicit Rng(std::uint32_t seed) : state_(seed * 2654435761u + 1013904223u) {}
  float Next();  // [0, 1)
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
  int Int(int lo, int hi) { return lo + static_cast<int>(Next() * (hi - lo + 1)) % (hi - lo + 1); }

 private:
  std::uint32_t state_;
};

using tools::Fbm;
using tools::Hash2;
using tools::Noise;

// Signed distances (negative inside), in pixels.
float SdCircle(float x, float y, float cx, float cy, float r);
float SdBox(float x, float y, float cx, float cy, float hw, float hh, float round = 0);
float SdCapsule(float x, float y, float ax, float ay, float bx, float by, float r);
float SdEllipse(float x, float y, float cx, float cy, float rx, float ry);
float SdTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy);
inline float Union(float a, float b) {
  return std::min(a, b);
}
inline float Cut(float a, float b) {
  return std::max(a, -b);
}
inline float Both(float a, float b) {
  return std::max(a, b);
}

class Canvas {
 public:
  Canvas(int w, int h);
  int width() const { return w_; }
  int height() const { return h_; }
  // Paints colour over every pixel with the given opacity.
  void Blend(int x, int y, Col c, float alpha);
  void Fill(const std::function<Col(float x, float y)>& shader, float alpha = 1.f);
  // A shape: the shader colours its inside, lit from the top left (brighter near the lit edge),
  // with a dark outline of `outline` pixels and a soft shadow below when `shadow` > 0.
  void Shape(const std::function<float(float, float)>& sdf, Col base, float outline = 2.f,
             float shadow = 0.f, float gloss = 0.35f);
  // A flat shape without lighting (glows, strings, highlights).
  void Flat(const std::function<float(float, float)>& sdf, Col c, float alpha = 1.f);
  // Limits Shape and Flat to a rectangle (a speed-up for small shapes on a large canvas);
  // Unclip paints the whole canvas again.
  void Clip(float x0, float y0, float x1, float y1);
  void Unclip() { clip_ = {0, 0, w_, h_}; }
  // Additive glow around a point.
  void Glow(float cx, float cy, float radius, Col c, float strength = 1.f);
  engine::gfx::Bitmap ToBitmap() const;
  bool Save(const std::filesystem::path& file) const;

 private:
  int w_, h_;
  std::vector<float> px_;  // straight RGBA
  struct {
    int x0, y0, x1, y1;
  } clip_{0, 0, w_, h_};
};

// Quality colours: NORMAL gray, MAGIC blue, UNIQUE green, LEGENDARY red, EPIC yellow.
Col QualityColour(const std::string& quality);

// An icon's frame over the whole canvas: a dark slot lit from the middle in `rim` (scaled by
// `glow`), with a rim line of that colour.
void IconSlot(Canvas& c, Col rim, float glow);

}  // namespace artgen
