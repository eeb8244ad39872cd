// velmora-lookgen: draws the default widget look (content/ui) and the showcase tiles and icons
// (content/world, content/icons) from code, so the art is reproducible and nothing is downloaded.
//   velmora-lookgen [CONTENT_DIR]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Noise.h"
#include "engine/gfx/Bitmap.h"
#include "engine/ui/Look.h"

namespace fs = std::filesystem;
using engine::gfx::Bitmap;
using engine::gfx::Premultiply;
using engine::gfx::Rgba8;
namespace look = engine::ui::look;

namespace {

float Clamp01(float v) {
  return std::clamp(v, 0.f, 1.f);
}

Rgba8 Mix(Rgba8 a, Rgba8 b, float t) {
  t = Clamp01(t);
  auto m = [&](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// Scales the three colour channels and leaves alpha alone. A factor above 1 brightens, and the
// clamp stops a channel from wrapping: 230 at 1.25 would be 287 but stays at 255.
Rgba8 Shade(Rgba8 c, float k) {
  auto s = [&](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::clamp(v * k, 0.f, 255.f));
  };
  return {s(c.r), s(c.g), s(c.b), c.a};
}

using tools::Noise;

// Signed distance to a rounded rectangle centred in a w x h picture (negative inside).
float RoundRect(float x, float y, float w, float h, float r) {
  // qx and qy measure how far the point lies beyond the rectangle through the four corner centres.
  // For a 64-pixel square with radius 12, the middle of the right edge has qx = 32 - 20 = 12 and
  // qy = -20, which gives 12 + 0 - 12 = 0; the centre gives 0 - 20 - 12 = -32.
  const float qx = std::fabs(x - w / 2) - (w / 2 - r);
  const float qy = std::fabs(y - h / 2) - (h / 2 - r);
  return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

// Distance from a point to the stretch between a and b. The projection t is clamped to the two
// ends, so subtracting a half width from the result gives a stroke with round caps. The ends must
// differ, because their squared distance is the divisor.
float Segment(float x, float y, float ax, float ay, float bx, float by) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const float t = Clamp01((px * dx + py * dy) / (dx * dx + dy * dy));
  return std::hypot(px - dx * t, py - dy * t);
}

using Shader = std::function<Rgba8(float x, float y)>;

// Calls the shader once per pixel, at the pixel's centre, hence the 0.5. Shaders return straight
// alpha and the conversion to premultiplied happens here, so a shader must not premultiply by
// itself. The shader has finished its work on return, so it may capture locals by reference.
Bitmap Paint(int w, int h, const Shader& shader) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.at(x, y) = Premultiply(shader(x + 0.5f, y + 0.5f));
  return b;
}

// Scales the alpha already in the colour. Callers pass 0.5 - d, with d a signed distance in
// pixels, which makes a soft edge one pixel wide: d = -0.5 is fully covered, d = 0 gives alpha 128
// from 255, and d = 0.5 is clear.
Rgba8 WithAlpha(Rgba8 c, float coverage) {
  c.a = static_cast<std::uint8_t>(std::lround(c.a * Clamp01(coverage)));
  return c;
}

// A framed, rounded panel: outer dark line, metal rim with a highlight, an inner shadow, and a
// vertical gradient fill with a little grain.
struct Framed {
  int size;
  // Both are in pixels. The rim is counted from the outer edge, so it includes the one-pixel dark
  // line.
  float radius, rim;
  Rgba8 rimColour, fillTop, fillBottom;
  // Full swing of the brightness noise: 0.10 varies the fill by up to 5% either way, and 0 leaves
  // it smooth.
  float grain;
  int seed;
};

// Picks the zone of each pixel by its depth below the rounded outline, so line, rim and fill all
// follow the same corner curve. Coverage is applied last and softens only the outer edge; the
// borders between zones are hard.
Bitmap FramedPanel(const Framed& f) {
  const float s = float(f.size);
  return Paint(f.size, f.size, [&](float x, float y) {
    const float d = RoundRect(x, y, s, s, f.radius);
    const float cover = 0.5f - d;
    if (cover <= 0) return Rgba8{0, 0, 0, 0};
    Rgba8 c;
    const float depth = -d;
    // Depth starts at -0.5 here, so the dark line also colours the half-covered pixels just
    // outside the outline.
    if (depth < 1.f) {
      c = Shade(f.rimColour, 0.35f);
    } else if (depth < f.rim) {
      // Metal rim: lighter on top, darker at the bottom, with a bright middle line.
      const float band = (depth - 1.f) / std::max(1.f, f.rim - 1.f);
      // The highlight peaks where band is 0.4 and adds 0.25 there. At that peak the factor runs
      // from 1.4 at the top of the picture to 0.95 at the bottom.
      c = Shade(f.rimColour, 1.15f - 0.45f * (y / s) + 0.25f * (1 - std::fabs(band - 0.4f) * 2));
    } else {
      c = Mix(f.fillTop, f.fillBottom, y / s);
      // The shadow fades over four pixels inward from the rim: 35% darker at the rim, 17.5% two
      // pixels further in, nothing from four on.
      const float shadow = Clamp01(1 - (depth - f.rim) / 4.f);
      c = Shade(c, 1 - 0.35f * shadow);
      c = Shade(c, 1 + f.grain * (Noise(x / 3, y / 3, f.seed) - 0.5f));
    }
    return WithAlpha(c, cover);
  });
}

// Writes the picture as a PNG under root, with the id as its relative path without extension. A
// border of 0 or more also writes a .sprite.json beside it, with the same number for all four
// sides; the default of -1 means no such file. A failed PNG write is reported and returns false,
// while a directory that can't be created throws.
bool Save(const Bitmap& b, const fs::path& root, const std::string& id, float border = -1) {
  const fs::path file = root / (id + ".png");
  // The id may hold folders, as "icons/sword" does, and they have to exist before the PNG is
  // written.
  fs::create_directories(file.parent_path());
  std::string error;
  if (!b.SavePng(file, &error)) {
    std::fprintf(stderr, "velmora-lookgen: %s\n", error.c_str());
    return false;
  }
  if (border >= 0) {
    std::ofstream side(root / (id + ".sprite.json"));
    side << "{\"border\": [" << border << ", " << border << ", " << border << ", " << border
         << "]}\n";
  }
  std::printf("%s\n", file.c_str());
  return true;
}

// Hands the shape coordinates as fractions of the picture, with v growing downwards, so shapes
// don't depend on the size. At 48 pixels the first sample is 0.5 / 48, about 0.01.
Bitmap Icon(int size, const std::function<Rgba8(float u, float v)>& shape) {
  return Paint(size, size, [&](float x, float y) { return shape(x / size, y / size); });
}

bool WidgetLook(const fs::path& root) {
  // The &= form evaluates its right side even after a failure, so one bad file doesn't keep the
  // remaining sprites from being tried. The framed sprites pass a border larger than their radius,
  // which keeps the curve of each corner inside the border.
  bool ok = true;
  ok &= Save(FramedPanel({64, 12, 5, look::kGold, look::kPanelLight, look::kNight, 0.10f, 1}), root,
             look::kPanelSprite, 18);
  ok &= Save(
      FramedPanel({64, 10, 5, look::kGoldDark, look::kParchment, look::kParchmentDark, 0.16f, 2}),
      root, look::kWindowSprite, 18);
  ok &= Save(FramedPanel({48, 10, 4, look::kGold, look::kCrimson, look::kCrimsonDark, 0.08f, 3}),
             root, look::kButtonSprite, 14);
  ok &= Save(
      FramedPanel({48, 10, 4, look::kGold, look::kSteel, Shade(look::kSteel, 0.55f), 0.08f, 4}),
      root, look::kButtonSteelSprite, 14);
  ok &=
      Save(FramedPanel({32, 6, 2, look::kGoldDark, {18, 15, 24, 255}, {30, 26, 38, 255}, 0.05f, 5}),
           root, look::kFieldSprite, 9);
  ok &= Save(FramedPanel({32, 7, 2, look::kGoldDark, {14, 12, 18, 255}, {34, 30, 42, 255}, 0.f, 6}),
             root, look::kSliderTrackSprite, 8);
  // The fill is light grey so an Image colour tints it (health red, mana blue).
  ok &= Save(Paint(32, 14,
                   [](float x, float y) {
                     // Radius 6 on a height of 14 leaves two straight pixels at each end, and the
                     // border of 7 is exactly half the height.
                     const float d = RoundRect(x, y, 32, 14, 6);
                     const Rgba8 c = Mix({255, 255, 255, 255}, {150, 150, 150, 255}, y / 14);
                     // The top five rows keep full brightness and the rest is 10% darker, which
                     // gives a glossy band.
                     return WithAlpha(Shade(c, y < 5 ? 1.f : 0.9f), 0.5f - d);
                   }),
             root, look::kSliderFillSprite, 7);
  ok &= Save(Paint(28, 28,
                   [](float x, float y) {
                     // Radius 12.5 in a 28-pixel picture leaves 1.5 pixels free on each side, room
                     // for the soft edge.
                     const float d = std::hypot(x - 14, y - 14) - 12.5f;
                     const float cover = 0.5f - d;
                     Rgba8 c = -d < 2.f ? Shade(look::kGoldDark, 0.6f)
                                        : Mix({255, 232, 170, 255}, look::kGold, (y - 4) / 20);
                     return WithAlpha(c, cover);
                   }),
             root, look::kSliderHandleSprite);
  ok &= Save(FramedPanel({28, 6, 3, look::kGold, {20, 17, 26, 255}, {40, 34, 50, 255}, 0.f, 7}),
             root, look::kToggleSprite, 8);
  ok &= Save(
      Paint(28, 28,
            [](float x, float y) {
              // The smaller of two distances joins the strokes, which share the point (12, 20).
              // Subtracting 2.6 makes each stroke 5.2 pixels wide.
              const float d =
                  std::min(Segment(x, y, 7, 14.5f, 12, 20), Segment(x, y, 12, 20, 21.5f, 8)) - 2.6f;
              return WithAlpha(Mix({255, 240, 190, 255}, look::kGold, y / 28), 0.5f - d);
            }),
      root, look::kCheckmarkSprite);
  ok &=
      Save(FramedPanel({40, 6, 3, look::kGoldDark, {30, 26, 38, 255}, {20, 17, 26, 255}, 0.06f, 8}),
           root, look::kCellSprite, 10);
  ok &=
      Save(Paint(64, 64,
                 [](float x, float y) {
                   return WithAlpha({255, 255, 255, 255}, 0.5f - (std::hypot(x - 32, y - 32) - 31));
                 }),
           root, look::kCircleSprite);
  ok &= Save(Paint(64, 64,
                   [](float x, float y) {
                     const float r = std::hypot(x - 32, y - 32);
                     // Distance to a band 3.5 pixels either side of radius 28.5: the ring covers
                     // radii 25 to 32 and so touches the picture's edges.
                     const float ring = std::fabs(r - 28.5f) - 3.5f;
                     return WithAlpha(Shade(look::kGold, 1.2f - y / 100), 0.5f - ring);
                   }),
             root, look::kFrameSprite);
  return ok;
}

// These shapes are painted in layers: a later test overwrites the colour set by an earlier one, so
// the order of the tests decides what lies in front. Most edges are plain comparisons and
// therefore hard.
bool Icons(const fs::path& root) {
  bool ok = true;
  const Rgba8 clear{0, 0, 0, 0};
  ok &= Save(Icon(48,
                  [&](float u, float v) {
                    // A sword from the lower left to the upper right.
                    Rgba8 c = clear;
                    // Blade, guard and grip all meet at (0.3, 0.7), with the guard at right angles
                    // to the blade. Drawing guard and grip afterwards hides the blade's round
                    // lower end.
                    const float blade = Segment(u, v, 0.3f, 0.7f, 0.85f, 0.15f) - 0.055f;
                    if (blade < 0) c = Mix({235, 240, 250, 255}, {150, 160, 175, 255}, u);
                    const float guard = Segment(u, v, 0.2f, 0.6f, 0.4f, 0.8f) - 0.045f;
                    if (guard < 0) c = look::kGold;
                    const float grip = Segment(u, v, 0.15f, 0.85f, 0.3f, 0.7f) - 0.04f;
                    if (grip < 0) c = {110, 62, 36, 255};
                    if (std::hypot(u - 0.13f, v - 0.87f) < 0.06f) c = look::kGold;
                    return c;
                  }),
             root, "icons/sword");
  ok &= Save(Icon(48,
                  [&](float u, float v) {
                    // A kite shield: flat top, pointed bottom.
                    const float half = v < 0.45f ? 0.36f : 0.36f * (1 - (v - 0.45f) / 0.45f);
                    // The distance to the nearer side or to the top, measured along the axes, is
                    // negative outside. The half width is 0.36 down to v = 0.45 and then shrinks
                    // to 0 at 0.9; at 0.675 it is 0.18. Values under 0.05 become the gold trim.
                    const float inside = std::min(half - std::fabs(u - 0.5f), v - 0.1f);
                    if (inside < 0 || v > 0.9f) return clear;
                    if (inside < 0.05f) return look::kGold;
                    Rgba8 c = Mix({70, 100, 170, 255}, {36, 52, 100, 255}, v);
                    if (std::fabs(u - 0.5f) < 0.04f || std::fabs(v - 0.38f) < 0.04f)
                      c = look::kGold;
                    return c;
                  }),
             root, "icons/shield");
  ok &= Save(Icon(48,
                  [&](float u, float v) {
                    // A round flask with a red draught.
                    const float body = std::hypot(u - 0.5f, v - 0.62f);
                    Rgba8 c = clear;
                    if (std::fabs(u - 0.5f) < 0.09f && v > 0.2f && v < 0.42f)
                      c = {200, 210, 225, 200};
                    if (std::fabs(u - 0.5f) < 0.11f && v > 0.12f && v < 0.22f)
                      c = {130, 84, 50, 255};
                    // Painted over the neck. The upper part is see-through glass and the draught
                    // starts at v = 0.5, reaching its darkest at 0.9, the bottom of the flask.
                    if (body < 0.28f) {
                      c = v > 0.5f ? Mix({230, 60, 60, 255}, {120, 16, 28, 255}, (v - 0.5f) * 2.5f)
                                   : Rgba8{200, 210, 225, 160};
                      if (std::hypot(u - 0.4f, v - 0.55f) < 0.06f) c = {255, 230, 230, 255};
                    }
                    // The outline comes last so that it lies over both the draught and the lower
                    // end of the neck.
                    if (std::fabs(body - 0.28f) < 0.02f) c = {230, 236, 245, 255};
                    return c;
                  }),
             root, "icons/potion");
  ok &= Save(Icon(48,
                  [&](float u, float v) {
                    // A cut gem.
                    const float d = std::fabs(u - 0.5f) / 0.34f + std::fabs(v - 0.5f) / 0.4f;
                    // d grows from 0 at the centre to 1 on a diamond 0.34 wide and 0.4 high to
                    // each side of it, so it serves as outline, gradient and edge test alike.
                    if (d > 1) return clear;
                    Rgba8 c = Mix({120, 230, 180, 255}, {20, 120, 90, 255}, d);
                    if (u < 0.5f && v < 0.5f) c = Shade(c, 1.25f);
                    if (d > 0.88f) c = {200, 255, 230, 255};
                    return c;
                  }),
             root, "icons/gem");
  ok &= Save(Icon(32,
                  [&](float u, float v) {
                    const float r = std::hypot(u - 0.5f, v - 0.5f);
                    if (r > 0.44f) return clear;
                    Rgba8 c = Mix({255, 226, 120, 255}, {190, 130, 30, 255}, v);
                    // Darkens the outer rim and an inner ring between radii 0.19 and 0.25, like a
                    // stamped relief.
                    if (r > 0.36f || std::fabs(r - 0.22f) < 0.03f) c = Shade(c, 0.75f);
                    return c;
                  }),
             root, "icons/coin");
  // The arrows of scroll views (widget look, beside the others in ui/): a gold chevron on a dark
  // round plate.
  for (const bool down : {false, true}) {
    ok &= Save(Icon(32,
                    [&, down](float u, float v) {
                      const float r = std::hypot(u - 0.5f, v - 0.5f);
                      if (r > 0.47f) return clear;
                      Rgba8 c = Mix({70, 54, 40, 255}, {36, 26, 20, 255}, v);
                      if (r > 0.41f) c = look::kGold;
                      // Mirroring v lets one shape serve both arrows, and the gradient on the
                      // arrow flips with it.
                      const float w = down ? 1 - v : v;  // 0 at the point's end
                      // Half the arrow's width at this height: 0 at w = 0.3, 0.15 at 0.5 and about
                      // 0.285 at the base.
                      const float half = (w - 0.3f) * 0.75f;
                      if (w > 0.3f && w < 0.68f && std::fabs(u - 0.5f) < half)
                        c = Mix({255, 226, 120, 255}, {190, 130, 30, 255}, w);
                      return c;
                    }),
               root, down ? "ui/arrow_down" : "ui/arrow_up");
  }
  return ok;
}

bool WorldTiles(const fs::path& root) {
  bool ok = true;
  constexpr int kTile = 32;
  // Blends smooth patches with a speckle for each pixel. The weights 0.7 and 0.3 add up to 1, so
  // the blend stays between a and b. The scale is the size of a noise cell in pixels, and int(x)
  // turns the pixel centre back into its index for the hash.
  auto tile = [&](const std::string& id, int seed, Rgba8 a, Rgba8 b, float scale) {
    return Save(Paint(kTile, kTile,
                      [&](float x, float y) {
                        return Mix(a, b,
                                   Noise(x / scale, y / scale, seed) * 0.7f +
                                       tools::Hash2(int(x), int(y), seed) * 0.3f);
                      }),
                root, id);
  };
  ok &= tile("world/grass", 11, {74, 128, 58, 255}, {104, 158, 70, 255}, 5);
  ok &= tile("world/sand", 12, {200, 176, 118, 255}, {224, 204, 150, 255}, 4);
  ok &=
      Save(Paint(kTile, kTile,
                 [](float x, float y) {
                   Rgba8 c = Mix({34, 78, 140, 255}, {52, 104, 170, 255}, Noise(x / 6, y / 4, 13));
                   // Each band of eight rows is shifted by 2.1 radians, so the crests of
                   // neighbouring bands don't line up.
                   const float wave = std::sin(x * 0.45f + std::floor(y / 8) * 2.1f);
                   // Samples sit at half pixels, so only the first row of a band, at 0.5, is below
                   // 1.2: crests are one pixel high.
                   if (std::fmod(y, 8.f) < 1.2f && wave > 0.3f) c = {140, 186, 226, 255};
                   return c;
                 }),
           root, "world/water");
  ok &= Save(Paint(kTile, kTile,
                   [](float x, float y) {
                     Rgba8 c = Mix({60, 110, 50, 255}, {84, 140, 64, 255}, Noise(x / 5, y / 5, 14));
                     // Naming the type of the first pair is enough to fix it for the other two.
                     for (auto [cx, cy] : {std::pair{9.f, 11.f}, {23.f, 9.f}, {16.f, 23.f}}) {
                       // The trunk goes first, so the crown covers its upper end.
                       if (std::fabs(x - cx) < 1.5f && y > cy && y < cy + 8) c = {92, 60, 36, 255};
                       // Stretching the vertical distance by 1.2 flattens the crown to 6 pixels
                       // across and 5 up and down from its centre.
                       const float r = std::hypot(x - cx, (y - cy) * 1.2f);
                       if (r < 6)
                         c = Mix({36, 92, 44, 255}, {22, 60, 30, 255}, r / 6 + (x - cx) / 20);
                     }
                     return c;
                   }),
             root, "world/forest");
  ok &=
      Save(Paint(kTile, kTile,
                 [](float x, float y) {
                   Rgba8 c = Mix({84, 124, 62, 255}, {104, 150, 72, 255}, Noise(x / 5, y / 5, 15));
                   // Height of the slope above the bottom edge: 26 at x = 16, so the summit is at
                   // y = 6, and 11 at x = 6, where the slope starts at y = 21.
                   const float peak = 26 - std::fabs(x - 16) * 1.5f;
                   if (y > 32 - peak && y < 29) {
                     c = x < 16 ? Rgba8{130, 124, 120, 255} : Rgba8{96, 90, 88, 255};
                     // Measured down from the slope line rather than from the summit, so the snow
                     // follows the outline.
                     if (y < 32 - peak + 6) c = {236, 238, 244, 255};
                   }
                   return c;
                 }),
           root, "world/mountain");
  ok &= Save(Paint(kTile, kTile,
                   [](float x, float y) {
                     const float n =
                         Noise(x / 7, y / 7, 16) * 0.6f + Noise(x / 3, y / 3, 17) * 0.4f;
                     return Mix({22, 20, 30, 255}, {58, 54, 72, 255}, n);
                   }),
             root, "world/void");
  ok &= Save(Paint(64, 64,
                   [](float x, float y) {
                     Rgba8 c{0, 0, 0, 0};
                     // Paints one wall into c, from top down to y = 58. Later calls cover earlier
                     // ones, so the middle wall lies in front of the two towers where they
                     // overlap.
                     auto wall = [&](float x0, float x1, float top) {
                       if (x >= x0 && x < x1 && y >= top && y < 58) {
                         c = Mix({188, 178, 160, 255}, {120, 112, 100, 255}, (y - top) / 40);
                         // Joints between stones: a line every eight rows, and upright ones every
                         // ten pixels, moved by four from course to course so that they don't run
                         // straight down.
                         if (std::fmod(y - top, 8.f) < 1 ||
                             std::fmod(x + std::floor((y - top) / 8) * 4, 10.f) < 1)
                           c = Shade(c, 0.8f);
                         // Cuts the battlements: in the top five rows, three clear pixels
                         // alternate with three of stone.
                         if (y < top + 5 && std::fmod(x - x0, 6.f) < 3) c = {0, 0, 0, 0};
                       }
                     };
                     wall(6, 20, 10);
                     wall(44, 58, 10);
                     wall(16, 48, 24);
                     if (std::fabs(x - 32) < 6 && y > 40 && y < 58) c = {70, 44, 26, 255};
                     if (x > 12 && x < 14 && y > 0 && y < 10) c = {90, 60, 40, 255};
                     if (x >= 14 && x < 24 && y > 1 && y < 7) c = look::kCrimson;
                     return c;
                   }),
             root, "world/castle");
  ok &= Save(Paint(48, 64,
                   [](float x, float y) {
                     Rgba8 c{0, 0, 0, 0};
                     // Cape, body, head and a small sword: a hero seen from the front.
                     const float capeHalf = 6 + (y - 22) * 0.35f;
                     // The cape widens from 6 to about 18 pixels each side. The body is painted
                     // over it, leaving the cape visible beside and below.
                     if (y > 22 && y < 58 && std::fabs(x - 24) < capeHalf) c = look::kCrimsonDark;
                     if (y > 24 && y < 50 && std::fabs(x - 24) < 8)
                       c = Mix({150, 160, 180, 255}, {90, 100, 120, 255}, (y - 24) / 26);
                     // The inner fabs mirrors the picture at x = 24, so one test draws both legs,
                     // centred on x = 20 and 28.
                     if (y >= 50 && y < 60 && std::fabs(std::fabs(x - 24) - 4) < 2.5f)
                       c = {70, 50, 36, 255};
                     if (std::hypot(x - 24, y - 16) < 8) c = {236, 196, 160, 255};
                     // The hair uses a slightly larger circle, cut off at y = 14, and must follow
                     // the head to cover its top.
                     if (y < 14 && std::hypot(x - 24, y - 15) < 8.5f) c = {110, 70, 40, 255};
                     if (std::fabs(x - 37) < 1.5f && y > 20 && y < 46) c = {220, 226, 236, 255};
                     if (std::fabs(y - 44) < 1.5f && std::fabs(x - 37) < 4) c = look::kGold;
                     return c;
                   }),
             root, "world/hero");
  return ok;
}

// Writes the palette and font sizes as JSON. It doesn't create the ui folder, so it has to run
// after Icons, whose arrows are saved there.
void WriteLookFile(const fs::path& root) {
  std::ofstream out(root / "ui" / "look.json");
  // Alpha is dropped: {70, 100, 170, 255} becomes "#4664AA".
  auto hex = [](Rgba8 c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r, c.g, c.b);
    return std::string(buf);
  };
  out << "{\n  \"palette\": {\n"
      << "    \"night\": \"" << hex(look::kNight) << "\", \"panel\": \"" << hex(look::kPanel)
      << "\", \"gold\": \"" << hex(look::kGold) << "\", \"crimson\": \"" << hex(look::kCrimson)
      << "\",\n    \"steel\": \"" << hex(look::kSteel) << "\", \"parchment\": \""
      << hex(look::kParchment) << "\", \"ink\": \"" << hex(look::kInk) << "\", \"text\": \""
      << hex(look::kText) << "\",\n    \"health\": \"" << hex(look::kHealth) << "\", \"mana\": \""
      << hex(look::kMana) << "\", \"experience\": \"" << hex(look::kExperience) << "\"\n  },\n"
      << "  \"fontSizes\": {\"title\": " << look::kTitleSize
      << ", \"heading\": " << look::kHeadingSize << ", \"body\": " << look::kBodySize
      << ", \"small\": " << look::kSmallSize << "}\n}\n";
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path(VELMORA_CONTENT_DIR);
  // Here && stops at the first group that fails, unlike the &= inside the groups. The look file is
  // written only when every picture was saved, and the exit code is 1 otherwise.
  const bool ok = WidgetLook(root) && Icons(root) && WorldTiles(root);
  if (ok) WriteLookFile(root);
  return ok ? 0 : 1;
}
