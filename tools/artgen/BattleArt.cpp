/*
 * Paints the battle pictures and saves them as PNG files: animation strips for the fighters, the
 * arena background and the effect sprites with their JSON settings. A fighter is painted once,
 * read into a Picture and then resampled by Draw for the poses of all clips, so its frames differ
 * just by pose. BattleArt drives the work and joins the results, so one failed save makes the
 * answer false while the remaining pictures are still attempted. The seeds for noise and rays in
 * this code are constants.
 */
#include "BattleArt.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Figures.h"

namespace artgen {

namespace {

namespace fs = std::filesystem;
constexpr float kPi = 3.14159265f;

// A colour from 0 to 1 that is not multiplied by its alpha.
struct Straight {
  float r = 0, g = 0, b = 0, a = 0;
};

// The canvas as straight colours, for resampling.
struct Picture {
  int w = 0, h = 0;
  std::vector<Straight> px;
  explicit Picture(const Canvas& c) : w(c.width()), h(c.height()), px(std::size_t(w) * h) {
    const auto b = c.ToBitmap();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const auto p = engine::gfx::Unpremultiply(b.at(x, y));
        px[std::size_t(y) * w + x] = {p.r / 255.f, p.g / 255.f, p.b / 255.f, p.a / 255.f};
      }
  }
  // Bilinear sample between the four nearest pixels: at x = 2.25, y = 3 it takes 0.75 of pixel 2
  // and 0.25 of pixel 3 in row 3. Neighbours outside the picture count as transparent, so the
  // figure fades out at the border instead of smearing.
  Straight At(float x, float y) const {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    Straight out;
    for (int k = 0; k < 4; ++k) {
      // The low bit of k picks the left or right neighbour, the high bit the upper or lower one.
      const int xi = x0 + (k & 1), yi = y0 + (k >> 1);
      if (xi < 0 || yi < 0 || xi >= w || yi >= h) continue;
      const float wgt = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
      const Straight& p = px[std::size_t(yi) * w + xi];
      // Colours are weighted by alpha and divided by the total afterwards; otherwise the black of
      // empty pixels would darken the figure's edges.
      out.r += p.r * p.a * wgt, out.g += p.g * p.a * wgt, out.b += p.b * p.a * wgt;
      out.a += p.a * wgt;
    }
    if (out.a > 0) out.r /= out.a, out.g /= out.a, out.b /= out.a;
    return out;
  }
};

// How a pose moves the figure: turned by `angle` around its feet, shifted, squashed, tinted.
struct Pose {
  float angle = 0;  // radians, positive leans forward (to the right)
  float dx = 0, dy = 0;
  float squash = 1;  // vertical scale around the feet
  Col tint{1, 1, 1};
  float tintAmount = 0;
  float glow = 0;  // a glow in the forward hand
  Col glowColour{1, 0.8f, 0.4f};
  float swoosh = 0;  // opacity of a weapon arc in front
  float halo = 0;    // a golden light above (victory)
};

// Paints one pose into the frame of out whose left edge is at ox. It walks the target pixels and
// looks up where each came from, which leaves no holes when the figure is turned. What a pose
// moves beyond the frame is cut off. The halo comes first so that it lies behind the figure; arc
// and hand glow come last, on top.
void Draw(Canvas& out, int ox, const Picture& base, const Pose& p) {
  const float fx = base.w * 0.5f, fy = base.h * 0.95f;  // the feet: the figures' pivot
  const float c = std::cos(p.angle), s = std::sin(p.angle);
  // Sizes are meant for a figure 160 wide; one of 240 gets 1.5 times as much.
  const float sc = base.w / 160.f;
  if (p.halo > 0) out.Glow(ox + base.w * 0.5f, base.h * 0.18f, 60 * sc, Hex(0xffe07a), p.halo);
  for (int y = 0; y < base.h; ++y)
    for (int x = 0; x < base.w; ++x) {
      // Inverse of: squash around the feet, rotate around the feet, shift.
      float u = x - p.dx - fx, v = y - p.dy - fy;
      // Turns back by the angle. Since y grows downward, a positive angle had moved the head to
      // the right.
      const float ru = c * u + s * v, rv = -s * u + c * v;
      // Dividing undoes the squash: at 0.5, a pixel 30 above the feet shows what was 60 above
      // them.
      const Straight px = base.At(ru + fx, rv / p.squash + fy);
      if (px.a <= 0.003f) continue;
      const Col col = Mix({px.r, px.g, px.b}, p.tint, p.tintAmount);
      out.Blend(ox + x, y, col, px.a);
    }
  if (p.swoosh > 0) {
    // Without the clip the arc could spill into the neighbouring frame of the strip.
    out.Clip(float(ox), 0, float(ox + base.w), float(base.h));
    const float cx = ox + base.w * 0.55f, cy = base.h * 0.5f, r = base.w * 0.42f;
    out.Flat(
        [&](float x, float y) {
          // The distance to a ring of radius r, less half its thickness, so the band is 6 * sc
          // wide.
          const float d = std::abs(std::hypot(x - cx, y - cy) - r) - 3 * sc;
          const float a = std::atan2(y - cy, x - cx);
          // Negative angles point up, so the arc runs from upper right to lower right. The large
          // distance puts the rest of the ring outside the shape.
          return a > -1.3f && a < 0.9f ? d : 1e3f;
        },
        Hex(0xfff4d0), p.swoosh);
    out.Unclip();
  }
  if (p.glow > 0)
    out.Glow(ox + base.w * 0.78f + p.dx, base.h * 0.55f + p.dy, 26 * sc, p.glowColour, p.glow);
}

// One animation; the name becomes part of its file name and the frames stand in the strip in this
// order.
struct Clip {
  const char* name;
  std::vector<Pose> frames;
};

// The poses are written for a hero 160 wide that faces right. FigureFrames scales the shifts and
// turns them round for monsters, so new poses should keep to these units.
std::vector<Clip> Clips() {
  const Col red = Hex(0xff3a2a), violet = Hex(0x9a6aff);
  Pose idleUp, idleDown;
  // Negative dy lifts the figure, positive dy lowers it.
  idleUp.dy = -3;
  idleDown.dy = 1;
  Pose ready;
  ready.squash = 0.96f;
  ready.angle = 0.05f;
  Pose windUp;
  windUp.angle = -0.07f;
  windUp.dx = -4;
  Pose strike;
  strike.angle = 0.11f;
  strike.dx = 8;
  strike.swoosh = 0.85f;
  Pose follow;
  follow.angle = 0.05f;
  follow.dx = 4;
  follow.swoosh = 0.35f;
  Pose jab1;
  jab1.dx = 12;
  jab1.angle = 0.06f;
  // Copied once jab1 has its angle, so the two frames differ only in how far they reach.
  Pose jab0 = jab1;
  jab0.dx = 4;
  Pose cast0, cast1, cast2;
  cast0.glow = 0.4f, cast1.glow = 0.8f, cast2.glow = 1.2f;
  cast1.angle = cast2.angle = -0.05f;
  cast0.glowColour = cast1.glowColour = cast2.glowColour = violet;
  cast2.tint = violet, cast2.tintAmount = 0.12f;
  Pose win0, win1;
  win0.dy = -8, win0.halo = 0.5f;
  win1.dy = -14, win1.halo = 0.8f, win1.squash = 1.03f;
  Pose hurt0, hurt1;
  hurt0.angle = -0.09f, hurt0.dx = -6, hurt0.tint = red, hurt0.tintAmount = 0.45f;
  hurt1.angle = -0.04f, hurt1.dx = -2, hurt1.tint = red, hurt1.tintAmount = 0.2f;
  Pose die0, die1, die2;
  // A fallen fighter collapses where it stood (a turned figure would leave its frame).
  die0.angle = -0.12f, die0.squash = 0.8f, die0.tint = Hex(0x404050), die0.tintAmount = 0.2f;
  die1.angle = -0.2f, die1.squash = 0.55f, die1.tint = Hex(0x404050), die1.tintAmount = 0.35f;
  die2.angle = -0.25f, die2.squash = 0.34f, die2.tint = Hex(0x303040), die2.tintAmount = 0.5f;
  // Idle passes through the neutral pose between its high and low points, so it moves evenly when
  // repeated.
  return {{"Idle", {Pose{}, idleUp, Pose{}, idleDown}},
          {"Ready", {ready, Pose{}}},
          {"Attack", {windUp, strike, follow}},
          {"Jab", {jab0, jab1}},
          {"Cast", {cast0, cast1, cast2}},
          {"Victory", {win0, win1}},
          {"Hurt", {hurt0, hurt1}},
          {"Die", {die0, die1, die2}}};
}

// Monsters face left, toward the hero; the picture is mirrored.
Canvas Mirrored(const Canvas& c) {
  const Picture p(c);
  Canvas out(c.width(), c.height());
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      // Reads the row from its far end: at a width of 240, column 0 takes pixel 239.
      const Straight& s = p.px[std::size_t(y) * p.w + (p.w - 1 - x)];
      if (s.a > 0) out.Blend(x, y, {s.r, s.g, s.b}, s.a);
    }
  return out;
}

// Writes one strip per clip for a fighter, and for a monster also the still picture, already
// mirrored. Heroes are 160 by 240, monsters 240 by 360 and monsters with an id from 200 up 280 by
// 420; the larger size has no effect on a hero.
bool FigureFrames(int id, bool monster, const fs::path& skins) {
  const bool boss = id >= 200;
  const int w = monster ? (boss ? 280 : 240) : 160, h = w * 3 / 2;
  Canvas base = Figure(id, 0, w, h);
  if (monster) base = Mirrored(base);
  bool ok = true;
  if (monster) ok &= base.Save(skins / (std::to_string(id) + ".png"));
  const Picture picture(base);
  for (const Clip& clip : Clips()) {
    // Frames stand side by side in one row, so the four Idle frames of a hero make a strip of 640
    // by 240.
    Canvas strip(w * static_cast<int>(clip.frames.size()), h);
    for (std::size_t i = 0; i < clip.frames.size(); ++i) {
      Pose pose = clip.frames[i];
      const float k = w / 160.f;
      // A shift of 8 becomes 12 for a monster 240 wide. Angles and squash do not depend on size.
      pose.dx *= k, pose.dy *= k;
      if (monster) pose.angle = -pose.angle, pose.dx = -pose.dx;  // forward is to the left
      Draw(strip, static_cast<int>(i) * w, picture, pose);
    }
    ok &= strip.Save(skins / (std::to_string(id) + "_" + clip.name + ".png"));
  }
  return ok;
}

// Builds the background from back to front: sky and floor, the glow at the horizon, two ridges,
// the wall with its banners, the braziers, and last the darkened corners. Later layers cover
// earlier ones, so the order matters.
Canvas Arena() {
  constexpr int W = 1280, H = 720;
  Canvas c(W, H);
  const float horizon = 400;
  c.Fill([&](float x, float y) {
    if (y < horizon) {
      const float t = y / horizon;
      // The cube holds the orange back until close to the horizon: halfway down the sky it has a
      // share of just 0.125.
      const Col sky = Mix(Mix(Hex(0x1c1430), Hex(0x6a3a48), t), Hex(0xd8905a), t * t * t);
      const float cloud = Fbm(x / 260, y / 60, 7) * 0.22f * (1 - t);
      return Add(sky, {cloud, cloud * 0.8f, cloud * 0.9f});
    }
    // Flagstones in perspective: rows shrink toward the horizon.
    const float depth = (y - horizon) / (H - horizon);
    // The logarithm packs the rows near the horizon: the first tenth of the depth holds about 3.2
    // rows, the whole floor about 11.5.
    const float row = std::log(1 + depth * 9) * 5;
    // Stones widen from 160 at the horizon to 680 at the bottom edge, and each next row is shifted
    // by half a stone.
    const float col = (x - W / 2.f) / (160 + depth * 520) + std::floor(row) * 0.5f;
    // The distance to the nearest joint in stone units; below 0.04 the colour drops to 55 percent
    // and draws the joint.
    const float edge = std::min({std::abs(row - std::round(row)), std::abs(col - std::round(col))});
    const float n = Fbm(x / 90, y / 40, 3) * 0.18f;
    Col stone = Mix(Hex(0x4a3e34), Hex(0x8a7a62), 0.3f + depth * 0.5f + n);
    stone = Scale(stone, edge < 0.04f ? 0.55f : 1.f);
    const float dx = (x - W / 2.f) / (W / 2.f);
    // Darkens toward the sides and the horizon: full brightness at the bottom centre, 0.65 in the
    // bottom corners, 0.75 at the centre of the horizon.
    return Scale(stone, 1 - 0.35f * dx * dx - 0.25f * (1 - depth));
  });
  c.Glow(W * 0.5f, horizon - 20, 260, Hex(0xffb060), 0.55f);
  for (int layer = 0; layer < 2; ++layer) {
    // The far ridge starts from 360 and is painted first; the near one starts from 390, is darker
    // and covers its foot.
    const float base = horizon - 40 + layer * 30;
    const Col land = Mix(Hex(0x3a2a40), Hex(0x1a1420), layer * 0.7f);
    // The noise is worked out once per column, so the shape function below just looks it up.
    std::vector<float> ridge(W + 2);
    for (int x = 0; x < W + 2; ++x)
      ridge[x] = base - Fbm(x / 180.f, 0.3f + layer, 11 + layer) * (150 - layer * 60);
    c.Shape(
        [&](float x, float y) {
          const int i = std::clamp(int(x + 0.5f), 0, W + 1);
          // A negative value is inside the shape, so the land fills everything from the ridge down
          // to just below the horizon.
          return y > horizon + 2 ? 1e3f : ridge[i] - y;
        },
        land, 0, 0, 0.1f);
  }
  // The arena wall behind the fighters, with banners and braziers.
  c.Shape([](float x, float y) { return SdBox(x, y, 640, 392, 700, 26, 2); }, Hex(0x5a4a3e), 2, 0,
          0.2f);
  // Blocks on top of the wall, 96 apart, with centres from 20 to 1268, so the row spans the full
  // width.
  for (int i = 0; i < 14; ++i) {
    const float bx = 20 + i * 96.f;
    c.Shape([=](float x, float y) { return SdBox(x, y, bx, 360, 14, 12, 2); }, Hex(0x6a5a4a), 2);
  }
  for (float bx : {250.f, 1030.f}) {
    c.Shape([=](float x, float y) { return SdBox(x, y, bx, 300, 34, 80, 3); }, Hex(0x7a1e1e), 2.5f,
            4, 0.3f);
    // The tip starts at 378, two pixels above the cloth's lower edge at 380, so no gap shows
    // between them.
    c.Shape([=](float x, float y) { return SdTriangle(x, y, bx - 34, 378, bx + 34, 378, bx, 404); },
            Hex(0x7a1e1e), 2.5f);
    c.Shape([=](float x, float y) { return SdCircle(x, y, bx, 300, 18); }, Hex(0xd9a63a), 2, 0,
            0.8f);
    c.Shape([=](float x, float y) { return SdCapsule(x, y, bx - 44, 220, bx + 44, 220, 4); },
            Hex(0x3a2a1a), 2);
  }
  for (float bx : {90.f, 1190.f}) {
    c.Shape([=](float x, float y) { return SdCapsule(x, y, bx, 560, bx, 440, 7); }, Hex(0x2a2220),
            2);
    c.Shape([=](float x, float y) { return SdEllipse(x, y, bx, 436, 30, 12); }, Hex(0x3a3030), 2);
    // A wide orange glow first, then a small bright one over it as the heart of the fire.
    c.Glow(bx, 410, 90, Hex(0xff8a2a), 0.9f);
    c.Glow(bx, 420, 30, Hex(0xffe0a0), 1.f);
  }
  // Vignette.
  c.Fill([&](float, float) { return Col{0, 0, 0}; }, 0.f);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float dx = (x - W / 2.f) / (W / 2.f), dy = (y - H / 2.f) / (H / 2.f);
      // Nothing within the middle, 0.2 at the centre of a side edge, and the corners, which would
      // reach 0.7, are held at 0.6.
      const float v = std::clamp((dx * dx + dy * dy - 0.6f) * 0.5f, 0.f, 0.6f);
      c.Blend(x, y, {0, 0, 0}, v);
    }
  return c;
}

// A glow with rays around the centre of a 128-pixel square: pointed triangles when star is set,
// round-ended strokes otherwise. The same seed gives the same picture, as long as angle and length
// are drawn from rng in this order.
Canvas Burst(Col colour, int rays, float length, std::uint32_t seed, bool star) {
  Canvas c(128, 128);
  Rng rng(seed);
  c.Glow(64, 64, 58, colour, 0.8f);
  for (int i = 0; i < rays; ++i) {
    // Rays are spread evenly and then shifted by up to 0.2 radians; with 9 rays the even step is
    // about 0.7, so neighbours keep their order.
    const float a = i * 2 * kPi / rays + rng.Range(-0.2f, 0.2f);
    const float len = length * rng.Range(0.7f, 1.f);
    c.Flat(
        [=](float x, float y) {
          // The base corners lie 6 pixels from the centre, roughly at right angles to the ray, and
          // the tip at its full length.
          if (star)
            return SdTriangle(x, y, 64 + 6 * std::cos(a + 1.6f), 64 + 6 * std::sin(a + 1.6f),
                              64 + 6 * std::cos(a - 1.6f), 64 + 6 * std::sin(a - 1.6f),
                              64 + len * std::cos(a), 64 + len * std::sin(a));
          return SdCapsule(x, y, 64 + 10 * std::cos(a), 64 + 10 * std::sin(a),
                           64 + len * std::cos(a), 64 + len * std::sin(a), 2.5f);
        },
        Mix(colour, {1, 1, 1}, 0.45f), 0.9f);
  }
  // Radius 9 covers the inner ends of the strokes, which begin 7.5 pixels from the centre.
  c.Flat([](float x, float y) { return SdCircle(x, y, 64, 64, 9); }, {1, 1, 1}, 0.95f);
  return c;
}

Canvas BlockFlash() {
  Canvas c(128, 128);
  c.Glow(64, 64, 56, Hex(0x8ac8ff), 0.7f);
  c.Shape(
      [](float x, float y) {
        // The box reaches down to 72 and the triangle starts at 64, so they overlap, and Union
        // gives the shield one common outline.
        return Union(SdBox(x, y, 64, 50, 30, 22, 6), SdTriangle(x, y, 34, 64, 94, 64, 64, 104));
      },
      Hex(0xb8c8e0), 3, 0, 0.8f);
  c.Shape([](float x, float y) { return SdBox(x, y, 64, 66, 5, 30, 2); }, Hex(0xd9a63a), 2);
  return c;
}

Canvas DeathWisp() {
  Canvas c(128, 128);
  // Seven glows climb to the right and shrink, from radius 26 at (40, 100) to 14 at (88, 34), and
  // form the trail behind the skull.
  for (int i = 0; i < 7; ++i)
    c.Glow(40 + i * 8.f, 100 - i * 11.f, 26 - i * 2.f, Hex(0x6a4a8a), 0.5f);
  c.Shape([](float x, float y) { return SdEllipse(x, y, 64, 52, 20, 24); }, Hex(0xd8d0c8), 2.5f);
  c.Flat(
      [](float x, float y) { return Union(SdCircle(x, y, 56, 50, 5), SdCircle(x, y, 72, 50, 5)); },
      Hex(0x1a1020));
  c.Flat([](float x, float y) { return SdBox(x, y, 64, 68, 9, 3, 1); }, Hex(0x1a1020));
  return c;
}

// Saves the sprite and, under the same name, a JSON file with its scale and sorting layer. An
// error in creating the folder is not looked at here; it shows when the files cannot be written.
bool Effect(const Canvas& c, const fs::path& effects, const char* name) {
  std::error_code ec;
  fs::create_directories(effects, ec);
  bool ok = c.Save(effects / (std::string(name) + ".png"));
  std::FILE* f = std::fopen((effects / (std::string(name) + ".json")).c_str(), "w");
  if (f == nullptr) return false;
  ok &= std::fputs(R"({"pixelsPerUnit": 100, "sortingLayer": "Effects"})"
                   "\n",
                   f) >= 0;
  // fclose stands first so that the file is closed even when ok is already false, and so that a
  // failed final flush counts as a failure.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

bool BattleArt(const std::set<int>& heroSkins, const std::set<int>& monsters,
               const fs::path& resources) {
  // The results are joined with &= and not &&, which would skip the remaining pictures after the
  // first failure.
  bool ok = true;
  for (int id : heroSkins) ok &= FigureFrames(id, false, resources / "Skins");
  for (int id : monsters) ok &= FigureFrames(id, true, resources / "Skins");
  std::error_code ec;
  fs::create_directories(resources / "Background", ec);
  ok &= Arena().Save(resources / "Background" / "Battle.png");
  const fs::path effects = resources / "Effects";
  ok &= Effect(Burst(Hex(0xff5a2a), 9, 50, 3, false), effects, "Hit");
  ok &= Effect(Burst(Hex(0xff2020), 8, 60, 5, true), effects, "Critical");
  ok &= Effect(BlockFlash(), effects, "Block");
  ok &= Effect(Burst(Hex(0xa060ff), 12, 44, 9, false), effects, "MagicHit");
  ok &= Effect(DeathWisp(), effects, "Death");
  return ok;
}

}  // namespace artgen
