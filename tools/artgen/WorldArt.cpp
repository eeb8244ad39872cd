/*
 * Paints the world map's pictures from shapes and seeded noise and lays out the scene's tile
 * layers that show them. WorldArt reads the map's bounds, start and places; LayOut turns them into
 * a terrain kind and variant per cell; SaveAll writes the pictures, and WriteLayers puts new
 * palettes and rows into the scene document before it is saved. The file names in SaveAll and the
 * sprite names in WriteLayers must agree. Noise seeds are fixed, so the same input gives the same
 * map. Map y grows northwards, picture y downwards.
 */
#include "WorldArt.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Walker.h"

namespace artgen {
namespace fs = std::filesystem;
namespace {

constexpr int kTile = 32;  // pixels per map cell

// ---- Terrain ---------------------------------------------------------------------------------

enum Kind { kWater, kRoad, kSand, kGrass, kSnow, kForest, kMountain, kKinds };

struct KindInfo {
  const char* name;
  char key;      // palette key of the ground layer (variant 1 is upper case)
  // Grass (3) beside sand (2) is painted over the sand cell, and the grass cell gets nothing from
  // the sand.
  int priority;  // a neighbour of higher priority bleeds over the cell's edge
  Col base, light;
};

// Indexed by Kind, so the rows must stay in the enum's order. The names become part of file names
// and sprite paths, and the keys must stay distinct in both cases.
const KindInfo kInfo[kKinds] = {
    {"water", 'w', 0, Hex(0x245c8c), Hex(0x3f86b4)},
    {"road", 'r', 1, Hex(0x8a6a44), Hex(0xb08c5c)},
    {"sand", 's', 2, Hex(0xc8b076), Hex(0xe2cc96)},
    {"grass", 'g', 3, Hex(0x4a8036), Hex(0x6aa046)},
    {"snow", 'n', 4, Hex(0xcfd8e2), Hex(0xf4f8fc)},
    {"forest", 'f', 5, Hex(0x2c5a26), Hex(0x3e7a30)},
    {"mountain", 'm', 6, Hex(0x6c665e), Hex(0x9a9288)},
};

// Blends the kind's two colours by noise, then adds a detail of its own to some kinds. The result
// depends only on the arguments, so a tile comes out the same on every run.
Col TerrainColour(Kind k, float x, float y, int seed) {
  const KindInfo& info = kInfo[k];
  const float n = Fbm(x / 9.f, y / 9.f, seed, 3);
  Col c = Mix(info.base, info.light, n);
  switch (k) {
    case kWater: {
      // The noise shifts the phase of a slanted sine, which bends the crests; only the top of each
      // wave, above 0.86, is lightened.
      const float wave = std::sin((x * 0.5f + y * 1.3f) + Noise(x / 5, y / 5, seed) * 6);
      if (wave > 0.86f) c = Mix(c, Hex(0xa8d4ee), 0.5f);
      break;
    }
    case kRoad: {
      // Dividing by 3 before hashing gives all pixels of a 3x3 block the same value, so the stones
      // are blocks and not single dots.
      if (Hash2(int(x / 3), int(y / 3), seed) > 0.85f) c = Scale(c, 0.8f);
      break;
    }
    case kGrass:
      if (Hash2(int(x), int(y), seed + 3) > 0.93f) c = Mix(c, Hex(0xd8e070), 0.5f);
      break;
    case kSnow:
      if (Hash2(int(x), int(y), seed + 5) > 0.96f) c = Hex(0xffffff);
      break;
    default:
      break;
  }
  return c;
}

void Trees(Canvas& c, int seed, Col leaf, bool snowy) {
  // The order of the draws from rng fixes where each tree stands. An extra draw in the loop
  // changes the trees that follow it.
  Rng rng(seed);
  for (int i = 0; i < 3; ++i) {
    const float cx = 6 + rng.Range(0, 20), base = 12 + rng.Range(0, 18), h = rng.Range(10, 14);
    c.Shape(
        [&](float x, float y) {
          // Two overlapping triangles make the crown. With h 10 and base 20 the upper one spans y
          // 10 to 16.5 and the lower one 13.5 to 20, with the trunk below.
          return Union(
              SdTriangle(x, y, cx, base - h, cx - 6, base - h * 0.35f, cx + 6, base - h * 0.35f),
              SdTriangle(x, y, cx, base - h * 0.65f, cx - 7.5f, base, cx + 7.5f, base));
        },
        leaf, 1.f, 1.5f, 0.2f);
    c.Flat([&](float x, float y) { return SdBox(x, y, cx, base + 1.5f, 1.2f, 1.5f); },
           Hex(0x4a3020));
    if (snowy)
      c.Flat(
          [&](float x, float y) {
            return SdTriangle(x, y, cx, base - h, cx - 3, base - h * 0.7f, cx + 3, base - h * 0.7f);
          },
          Hex(0xf4f8fc), 0.9f);
  }
}

void Peaks(Canvas& c, int seed) {
  Rng rng(seed);
  for (int i = 0; i < 2; ++i) {
    // The first peak is centred within 7 to 11 and the second within 20 to 24. Each spreads 11 to
    // either side at y 30, so the two overlap into one ridge.
    const float cx = 9 + i * 13 + rng.Range(-2, 2), top = 4 + rng.Range(0, 6);
    c.Shape([&](float x, float y) { return SdTriangle(x, y, cx, top, cx - 11, 30, cx + 11, 30); },
            Hex(0x7a736a), 1.f, 0.f, 0.3f);
    c.Flat(
        [&](float x, float y) {
          return SdTriangle(x, y, cx, top, cx - 4.5f, top + 7, cx + 4.5f, top + 7);
        },
        Hex(0xeef2f6), 0.95f);
  }
}

Canvas TerrainTile(Kind k, int variant) {
  Canvas c(kTile, kTile);
  // Ten seeds are set aside per kind, and edge tiles start from 300, so no two terrain or edge
  // pictures share one.
  const int seed = 100 + k * 10 + variant;
  // The ground goes down first, since the fill would cover any trees, peaks or ruts drawn before
  // it.
  c.Fill([&](float x, float y) { return TerrainColour(k, x + variant * 32, y, seed); });
  if (k == kForest) Trees(c, seed, Hex(0x2e6a2a), false);
  if (k == kMountain) Peaks(c, seed);
  // The two ruts are bands 1.6 pixels wide around y 11 and 21. The term 0 * x only keeps the
  // parameter in use.
  if (k == kRoad)  // cart ruts
    c.Flat([&](float x,
               float y) { return std::min(std::abs(y - 11.f), std::abs(y - 21.f)) - 0.8f + 0 * x; },
           Hex(0x6a4e30), 0.35f);
  return c;
}

// The neighbour's terrain reaching over one side of a cell: 0 north, 1 south, 2 east, 3 west.
Canvas EdgeTile(Kind k, int side) {
  // The terrain is painted opaque on a canvas of its own and then copied pixel by pixel, because
  // each pixel of the edge needs its own alpha. Trees and peaks are left out, so only the ground
  // colour reaches over.
  Canvas c(kTile, kTile);
  const int seed = 300 + k * 10 + side;
  c.Fill([&](float x, float y) { return TerrainColour(k, x, y, seed); });
  Canvas out(kTile, kTile);
  const auto bitmap = c.ToBitmap();
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      // Distance in pixels from the side the neighbour lies on; picture y grows downwards, so
      // north is y 0.
      const float d = side == 0 ? y : side == 1 ? kTile - 1 - y : side == 2 ? kTile - 1 - x : x;
      const float along = side < 2 ? x : y;
      // Varies only along the side, which gives the border a wavy outline: 7 pixels deep where the
      // noise is 0 and 12 where it is 1.
      const float reach = 7.f + 5.f * Noise(along / 6.f, side * 7.f, seed);
      // Opaque up to 4 pixels short of the reach, then fading out. With reach 9, d 3 gives alpha
      // 1, d 7 gives 0.5 and d 9 gives 0.
      const float a = std::clamp((reach - d) / 4.f, 0.f, 1.f);
      // The bitmap holds premultiplied colours, while Blend takes a plain colour and the alpha
      // apart from it.
      const auto p = engine::gfx::Unpremultiply(bitmap.at(x, y));
      out.Blend(x, y, {p.r / 255.f, p.g / 255.f, p.b / 255.f}, a);
    }
  return out;
}

// ---- Fog -------------------------------------------------------------------------------------

// Fog tiles repeat cell after cell, so the mist is kept soft and only its wisps vary.
Col FogColour(float x, float y) {
  // One full turn per tile. Each sine below uses a whole multiple of it, so the colour at x or y
  // 32 equals that at 0 and neighbouring tiles meet without a seam; another factor would show the
  // grid.
  const float wrap = 2 * 3.14159f / kTile;
  const float n = 0.5f + 0.25f * std::sin(x * wrap + 2 * std::sin(y * wrap)) +
                  0.25f * std::sin(y * wrap * 2 + std::sin(x * wrap * 2));
  return Mix(Hex(0x221c2e), Hex(0x2e2840), n);
}

Canvas FogTile() {
  Canvas c(kTile, kTile);
  c.Fill([](float x, float y) { return FogColour(x, y); });
  return c;
}

// Unexplored water: the sea under a thin mist.
Canvas FogWaterTile() {
  Canvas c = TerrainTile(kWater, 0);
  c.Fill([](float x, float y) { return FogColour(x, y); }, 0.55f);
  return c;
}

// The fog creeping over an explored cell from its fogged sides (mask bits: 1 north, 2 south,
// 4 east, 8 west).
Canvas FogEdgeTile(int mask) {
  Canvas c(kTile, kTile);
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      float a = 0;
      // The noise pushes the fog's border inwards by up to 3 pixels where it is 1, so the edge is
      // not a straight line.
      const float n = 3.f * Noise(x / 4.f, y / 4.f, 91 + mask);
      auto reach = [&](bool on, float d) {
        // Taking the maximum instead of adding keeps a corner between two fogged sides no darker
        // than one side alone. With n 0 the alpha falls from 0.85 at the side through 0.425 at 5
        // pixels to 0 at 10.
        if (on) a = std::max(a, std::clamp(1.f - (d - n) / 10.f, 0.f, 1.f) * 0.85f);
      };
      reach(mask & 1, y);
      reach(mask & 2, kTile - 1 - y);
      reach(mask & 4, kTile - 1 - x);
      reach(mask & 8, x);
      c.Blend(x, y, FogColour(x, y), a);
    }
  return c;
}

// ---- Places ----------------------------------------------------------------------------------

Canvas CastlePicture() {
  Canvas c(96, 96);
  const Col stone = Hex(0xb8ac98), roof = Hex(0x8c2c24);
  auto wall = [](float x, float y) {
    float d = SdBox(x, y, 48, 66, 34, 20);
    // Seven notches 10 pixels apart, cut 3 pixels deep into the wall's top edge at y 46, leave the
    // battlements standing.
    for (int i = 0; i < 7; ++i) d = Cut(d, SdBox(x, y, 18 + i * 10, 46, 2.6f, 3));
    return d;
  };
  c.Shape([&](float x,
              float y) { return Union(SdBox(x, y, 18, 56, 9, 30), SdBox(x, y, 78, 56, 9, 30)); },
          stone, 2.f, 3.f);
  c.Shape(wall, stone, 2.f, 3.f);
  // The keep comes after the wall, so it stands in front of it and hides the battlements in the
  // middle; the roofs follow so that they sit on the towers and the keep.
  c.Shape([&](float x, float y) { return SdBox(x, y, 48, 44, 12, 30); }, Scale(stone, 1.08f));
  for (float cx : {18.f, 78.f})
    c.Shape([&](float x, float y) { return SdTriangle(x, y, cx, 8, cx - 12, 28, cx + 12, 28); },
            roof);
  c.Shape([&](float x, float y) { return SdTriangle(x, y, 48, 0, 34, 16, 62, 16); }, roof);
  c.Flat([&](float x,
             float y) { return Union(SdBox(x, y, 48, 78, 7, 9, 6), SdBox(x, y, 48, 36, 3, 5, 2)); },
         Hex(0x2a1c14));
  c.Flat([&](float x, float y) { return SdBox(x, y, 56, 5, 6, 3); }, Hex(0xd6b060));
  return c;
}

Canvas StallPicture() {
  Canvas c(96, 96);
  c.Shape([](float x, float y) { return SdBox(x, y, 48, 70, 34, 14, 2); }, Hex(0x8a5a34), 2.f, 3.f);
  for (float px : {18.f, 78.f})
    c.Shape([&](float x, float y) { return SdBox(x, y, px, 48, 2.5f, 28); }, Hex(0x6a4428));
  // Striped awning.
  c.Shape([](float x, float y) { return SdBox(x, y, 48, 28, 40, 12, 3); }, Hex(0xd8c8a8), 2.f);
  c.Flat(
      [](float x, float y) {
        // Stripes are 8 pixels wide: x 8 to 16 is red, 16 to 24 stays pale. The value is only a
        // sign for inside or outside, not a distance, and Both limits it to the awning. Adding 200
        // keeps the fmod argument positive, since fmod keeps the sign of its input.
        const float stripe = std::fmod(x + 200, 16.f) < 8 ? -1.f : 1.f;
        return Both(SdBox(x, y, 48, 28, 38, 10, 3), stripe);
      },
      Hex(0xa8302a), 0.9f);
  // Goods on the counter.
  c.Shape([](float x, float y) { return SdCircle(x, y, 32, 54, 6); }, Hex(0xd08a30), 1.5f);
  c.Shape([](float x, float y) { return SdCircle(x, y, 48, 53, 7); }, Hex(0x6a9a3a), 1.5f);
  c.Shape([](float x, float y) { return SdBox(x, y, 64, 54, 6, 5, 1); }, Hex(0xd6b060), 1.5f);
  return c;
}

// A banner on a pole with crossed blades; the banner's colour tells the level band.
Canvas HuntingPicture(Col banner) {
  Canvas c(96, 96);
  c.Shape([](float x, float y) { return SdEllipse(x, y, 48, 88, 20, 5); }, Hex(0x3a2a1c), 0.f);
  c.Shape([](float x, float y) { return SdBox(x, y, 30, 50, 2.5f, 40); }, Hex(0x5a3a22));
  c.Shape(
      [](float x, float y) {
        // The triangle cut from the lower edge, its tip at y 48, gives the banner its swallowtail.
        return Cut(SdBox(x, y, 52, 34, 20, 24), SdTriangle(x, y, 40, 60, 64, 60, 52, 48));
      },
      banner, 2.f, 2.f);
  for (int s : {-1, 1})
    c.Shape(
        [&](float x, float y) { return SdCapsule(x, y, 52 - s * 11, 22, 52 + s * 11, 46, 2.2f); },
        Hex(0xe8e4dc), 1.5f);
  c.Flat([](float x, float y) { return SdBox(x, y, 52, 12, 21, 2); }, Hex(0xd6b060));
  return c;
}

// The enter button's pictures: 0 hunting location, 1 vendor, 2 castle.
Canvas EnterIcon(int which) {
  Canvas c(96, 96);
  c.Shape([](float x, float y) { return SdCircle(x, y, 48, 48, 44); }, Hex(0x3a2a1c), 3.f, 2.f);
  // Negating the smaller circle's distance selects what lies outside it, so Both leaves the ring
  // between radii 36 and 40.
  c.Flat([](float x,
            float y) { return Both(SdCircle(x, y, 48, 48, 40), -SdCircle(x, y, 48, 48, 36)); },
         Hex(0xd6b060));
  if (which == 0) {
    for (int s : {-1, 1})
      c.Shape(
          [&](float x, float y) { return SdCapsule(x, y, 48 - s * 18, 28, 48 + s * 18, 68, 3.5f); },
          Hex(0xe8e4dc), 2.f);
    for (int s : {-1, 1})
      c.Shape([&](float x, float y) { return SdBox(x, y, 48 + s * 14, 66, 7, 2.5f); },
              Hex(0xd6b060));
  } else if (which == 1) {
    c.Shape([](float x, float y) { return SdEllipse(x, y, 48, 56, 20, 18); }, Hex(0xa07040), 2.f);
    c.Shape([](float x, float y) { return SdBox(x, y, 48, 34, 10, 5, 2); }, Hex(0x7a5030), 2.f);
    c.Flat([](float x, float y) { return SdCircle(x, y, 48, 58, 7); }, Hex(0xd6b060));
  } else {
    // Any value other than 0 and 1 ends up here.
    c.Shape(
        [](float x, float y) {
          float d = SdBox(x, y, 48, 58, 22, 16);
          for (int i = 0; i < 4; ++i) d = Cut(d, SdBox(x, y, 30 + i * 12, 42, 3, 4));
          return d;
        },
        Hex(0xb8ac98), 2.f);
    c.Flat([](float x, float y) { return SdBox(x, y, 48, 66, 6, 8, 5); }, Hex(0x2a1c14));
    c.Shape([](float x, float y) { return SdTriangle(x, y, 48, 18, 36, 36, 60, 36); },
            Hex(0x8c2c24));
  }
  return c;
}

// ---- The hero's walk cycle -------------------------------------------------------------------

// One frame of the hero walking: dir 0 down (towards the viewer), 1 up, 2 left, 3 right; four
// frames per step cycle.
Canvas HeroFrame(int dir, int frame) {
  // The drawing order is the layering: legs, cloak, body, head, hair, eyes, then nose and sword.
  // Hair drawn before the head would be hidden by it, and eyes drawn before the hair could be
  // covered.
  Canvas c(48, 64);
  const WalkPose pose(dir, frame);
  const float bob = pose.bob, facing = pose.facing;
  const bool side = pose.side;
  const Col skin = Hex(0xe8c09a), cloak = Hex(0x8c2c24);
  WalkLegs(c, pose, Hex(0x5a3a22));
  // Cloak behind the body when seen from the back or the side.
  if (dir == 1 || side)
    c.Shape(
        [&](float x, float y) {
          // In profile the cloak is moved 4 pixels against the facing so that it trails behind;
          // from the back it is a pixel wider than the body on each side.
          return SdBox(x, y, 24 - (side ? facing * 4 : 0), 34 + bob, side ? 7 : 11, 12, 3);
        },
        cloak, 1.5f);
  WalkBody(c, pose, Hex(0x2f4e8c), Hex(0xd6b060));
  // Head and hair.
  WalkHead(c, pose, skin);
  c.Flat(
      [&](float x, float y) {
        const float cx = 24 + (side ? -facing * 1.5f : 0);
        // From the back the hair is a circle slightly larger than the head, which covers nearly
        // all of the skin.
        if (dir == 1) return SdCircle(x, y, 24, 14 + bob, 8.2f);
        // Front and profile share the fringe; the profile adds hair at the back of the head. From
        // the front the distance 1e9 stands for an empty shape that Union ignores.
        return Union(SdBox(x, y, cx, 9 + bob, 8, 3.5f, 3),
                     side ? SdCircle(x, y, cx - facing * 4, 13 + bob, 5) : 1e9f);
      },
      Hex(0x5a3418));
  WalkEyes(c, pose);
  if (side) {
    // In profile: the nose and a sword on the back pointing behind.
    c.Shape([&](float x, float y) { return SdCircle(x, y, 24 + facing * 9.5f, 18 + bob, 1.8f); },
            skin, 1.f, 0.f, 0.1f);
    c.Shape(
        [&](float x, float y) {
          return SdCapsule(x, y, 24 - facing * 4, 24 + bob, 24 - facing * 13, 44 + bob, 1.4f);
        },
        Hex(0xc8ccd4), 1.f);
  }
  return c;
}

// ---- The layout of the map -------------------------------------------------------------------

struct Map {
  // Set by ReadMap; the bounds are in map cells and the minimum need not be 0.
  int minX = 0, minY = 0, width = 0, height = 0, startX = 0, startY = 0, startRadius = 0;
  std::vector<std::pair<int, int>> places;  // special tiles
  // Both vectors hold one entry per cell, row after row from the southernmost, and are sized by
  // LayOut.
  std::vector<Kind> kinds;
  std::vector<int> variant;
  // Unchecked: the cell must lie on the map and kinds must have its size already. Use get for a
  // neighbour that may fall outside.
  Kind& at(int x, int y) {
    return kinds[static_cast<std::size_t>((y - minY) * width + (x - minX))];
  }
  // Off the map everything is water, so the map's border needs no special case in the layers and
  // the extra ring of fog reads as sea.
  Kind get(int x, int y) const {
    if (x < minX || y < minY || x >= minX + width || y >= minY + height) return kWater;
    return kinds[static_cast<std::size_t>((y - minY) * width + (x - minX))];
  }
};

// The first rule that matches wins: water, shore, mountain, then forest or open ground by
// latitude. The map needs a height of at least 2, since t divides by height - 1.
Kind NaturalKind(const Map& m, int x, int y) {
  const float t = float(y - m.minY) / float(m.height - 1);  // 0 south .. 1 north
  const float edge = std::min({float(x - m.minX), float(m.minX + m.width - 1 - x),
                               float(y - m.minY), float(m.minY + m.height - 1 - y)});
  // Lowers the land within 4 cells of the border so that the map tends to end in sea. A border
  // cell loses 0.36, so it needs noise of at least 0.66 to stay land, while a cell 4 or more
  // inside loses nothing.
  float e = Fbm(x * 0.09f, y * 0.09f, 11, 4) - std::max(0.f, (4.f - edge) * 0.09f);
  if (e < 0.30f) return kWater;
  if (e < 0.35f) return t > 0.8f ? kSnow : kSand;
  if (e > 0.68f) return kMountain;
  // A separate noise field with its own seed and offset, so forests do not simply follow the
  // height of the land.
  const float f = Fbm(x * 0.14f + 40, y * 0.14f, 23, 3);
  if (t > 0.78f) return f > 0.62f ? kForest : kSnow;
  // Patches of desert in a belt just north of the middle.
  if (t > 0.45f && t < 0.62f && Fbm(x * 0.1f, y * 0.1f + 9, 31, 3) > 0.6f) return kSand;
  return f > 0.6f ? kForest : kGrass;
}

bool Passable(Kind k) {
  // Decides both which cells LayOut clears and which ones get an obstacle, so the two always
  // agree.
  return k != kWater && k != kMountain;
}

// A road of side-connected cells from a to b (across, then along), so the hero can walk it.
void Road(Map& m, std::pair<int, int> a, std::pair<int, int> b) {
  int x = a.first, y = a.second;
  auto pave = [&] {
    m.at(x, y) = kRoad;
  };
  pave();
  while (x != b.first) x += b.first > x ? 1 : -1, pave();
  while (y != b.second) y += b.second > y ? 1 : -1, pave();
}

// Natural terrain comes first, then the clearings, then the roads; in another order the terrain
// would overwrite the roads.
void LayOut(Map& m) {
  // Sized before the loop, since at and the variant index write straight into the vectors.
  m.kinds.assign(static_cast<std::size_t>(m.width * m.height), kGrass);
  m.variant.assign(m.kinds.size(), 0);
  for (int y = m.minY; y < m.minY + m.height; ++y)
    for (int x = m.minX; x < m.minX + m.width; ++x) {
      m.at(x, y) = NaturalKind(m, x, y);
      m.variant[static_cast<std::size_t>((y - m.minY) * m.width + (x - m.minX))] =
          Hash2(x, y, 3) > 0.5f ? 1 : 0;
    }
  // Clear ground around the start and each place, then join them by roads: every place is
  // reached from its nearest already joined one.
  auto clear = [&](int cx, int cy, int r) {
    // A square of 2r + 1 cells a side, cut off at the map's border. Only water and mountains are
    // replaced, so forest and sand in it stay as they are.
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x)
        if (x >= m.minX && y >= m.minY && x < m.minX + m.width && y < m.minY + m.height &&
            !Passable(m.at(x, y)))
          m.at(x, y) = float(y - m.minY) / m.height > 0.8f ? kSnow : kGrass;
  };
  clear(m.startX, m.startY, m.startRadius);
  for (auto [x, y] : m.places) clear(x, y, 1);
  // Grows a tree of roads from the start: each round joins the closest pair of a joined and an
  // unjoined place, so the loop runs once per place. Roads join at places and not midway, because
  // only places enter the list.
  std::vector<std::pair<int, int>> joined = {{m.startX, m.startY}};
  std::vector<std::pair<int, int>> left = m.places;
  while (!left.empty()) {
    std::size_t bestL = 0, bestJ = 0;
    int best = 1 << 30;
    for (std::size_t i = 0; i < left.size(); ++i)
      for (std::size_t j = 0; j < joined.size(); ++j) {
        // The number of steps Road takes between the two, as it moves along one axis at a time.
        const int d =
            std::abs(left[i].first - joined[j].first) + std::abs(left[i].second - joined[j].second);
        // The strict comparison keeps the first of equally near pairs, so the order of the tiles
        // in world.json can change the roads.
        if (d < best) best = d, bestL = i, bestJ = j;
      }
    Road(m, joined[bestJ], left[bestL]);
    joined.push_back(left[bestL]);
    left.erase(left.begin() + static_cast<long>(bestL));
  }
}

// ---- Writing the scene's layers --------------------------------------------------------------

using Json = rapidjson::Value;
using Alloc = rapidjson::Document::AllocatorType;

Json Str(const std::string& s, Alloc& a) {
  // Copies the text into the document's allocator, so a temporary string may be passed.
  return Json(s.c_str(), static_cast<rapidjson::SizeType>(s.size()), a);
}

// One palette line of a tile layer: rows name a tile by its key.
struct Entry {
  char key;
  std::string name, sprite;  // sprite "" = none (an invisible solid cell)
  std::string colour;
};

Json Palette(const std::vector<Entry>& entries, Alloc& a) {
  Json list(rapidjson::kArrayType);
  for (const Entry& e : entries) {
    Json o(rapidjson::kObjectType);
    o.AddMember("key", Str(std::string(1, e.key), a), a);
    o.AddMember("name", Str(e.name, a), a);
    // An empty name is written as JSON null, not as an empty string.
    o.AddMember("sprite", e.sprite.empty() ? Json() : Str(e.sprite, a), a);
    if (!e.colour.empty()) o.AddMember("color", Str(e.colour, a), a);
    list.PushBack(o, a);
  }
  return list;
}

// Rows top first, from a key per cell ('.' no tile), over the map and `ring` cells around it.
Json Rows(const Map& m, const std::function<char(int, int)>& key, Alloc& a, int ring = 0) {
  Json rows(rapidjson::kArrayType);
  // Starts at the northernmost row, although the origin SetLayer writes is the south-west corner.
  for (int y = m.minY + m.height - 1 + ring; y >= m.minY - ring; --y) {
    std::string row;
    for (int x = m.minX - ring; x < m.minX + m.width + ring; ++x) row += key(x, y);
    rows.PushBack(Str(row, a), a);
  }
  return rows;
}

// Searches depth first and returns the first object of that name, or null. The pointer goes into
// the document itself, so changes made through it are kept, and it must not outlive a change to
// the arrays around it.
Json* FindObject(Json& objects, const std::string& name) {
  if (!objects.IsArray()) return nullptr;
  for (auto& o : objects.GetArray()) {
    if (o.HasMember("name") && o["name"].IsString() && name == o["name"].GetString()) return &o;
    if (o.HasMember("children"))
      if (Json* found = FindObject(o["children"], name)) return found;
  }
  return nullptr;
}

// Replaces the tiles of the first Tilemap on the named object and leaves its other fields alone.
// The palette and rows must have been built with this scene's allocator, since they become part of
// its tree.
bool SetLayer(rapidjson::Document& scene, const std::string& name, Json palette, Json rows,
              const Map& m, int ring = 0) {
  Json* o = FindObject(scene["objects"], name);
  if (!o || !o->HasMember("components")) {
    std::fprintf(stderr, "velmora-artgen: the world scene has no layer object %s\n", name.c_str());
    return false;
  }
  Alloc& a = scene.GetAllocator();
  for (auto& c : (*o)["components"].GetArray()) {
    if (!c.HasMember("type") || std::string(c["type"].GetString()) != "Tilemap") continue;
    Json& f = c["fields"];
    // AddMember does not look for an existing key, so without removing the old ones the object
    // would hold each name twice. Removing a missing member does nothing.
    f.RemoveMember("palette");
    f.RemoveMember("rows");
    f.RemoveMember("origin");
    // RapidJSON moves the value in and leaves palette null, so it cannot be used again below.
    f.AddMember("palette", palette, a);
    f.AddMember("rows", rows, a);
    Json origin(rapidjson::kArrayType);
    origin.PushBack(m.minX - ring, a).PushBack(m.minY - ring, a);
    f.AddMember("origin", origin, a);
    return true;
  }
  std::fprintf(stderr, "velmora-artgen: layer %s has no Tilemap\n", name.c_str());
  return false;
}

// Same order as the sides of EdgeTile: north, south, east, west. The letters also name the edge
// files and, in upper case, the scene's Edge objects. North is +1 in y.
const char* kSideName[4] = {"n", "s", "e", "w"};
const int kSideDx[4] = {0, 0, 1, -1}, kSideDy[4] = {1, -1, 0, 0};

// Keeps going after a layer that fails, so one run reports all the missing ones; the result is
// still false.
bool WriteLayers(rapidjson::Document& scene, const Map& m) {
  Alloc& a = scene.GetAllocator();
  bool ok = true;
  std::vector<Entry> ground;
  // Two entries per kind, such as 'g' for grass_0 and 'G' for grass_1.
  for (int k = 0; k < kKinds; ++k)
    for (int v = 0; v < 2; ++v)
      ground.push_back({v ? char(std::toupper(kInfo[k].key)) : kInfo[k].key, kInfo[k].name,
                        "world/map/" + std::string(kInfo[k].name) + "_" + std::to_string(v), ""});
  ok &=
      SetLayer(scene, "Ground", Palette(ground, a),
               Rows(
                   m,
                   [&](int x, int y) {
                     const Kind k = m.get(x, y);
                     // Indexed without a bounds check, so this layer must be built without a ring.
                     const int v =
                         m.variant[static_cast<std::size_t>((y - m.minY) * m.width + (x - m.minX))];
                     return v ? char(std::toupper(kInfo[k].key)) : kInfo[k].key;
                   },
                   a),
               m);
  for (int side = 0; side < 4; ++side) {
    std::vector<Entry> edges;
    // Starts at sand: water and road have no edge tiles, so a road beside water keeps a hard
    // border.
    for (int k = kSand; k < kKinds; ++k)
      edges.push_back({kInfo[k].key, std::string(kInfo[k].name) + "_edge",
                       "world/map/edge_" + std::string(kInfo[k].name) + "_" + kSideName[side], ""});
    ok &= SetLayer(
        scene, std::string("Edge") + char(std::toupper(kSideName[side][0])), Palette(edges, a),
        Rows(
            m,
            [&](int x, int y) {
              // The tile sits on the lower cell and shows the neighbour's ground: a sand cell with
              // grass to its north gets 'g' in EdgeN. Equal kinds get nothing.
              const Kind self = m.get(x, y), other = m.get(x + kSideDx[side], y + kSideDy[side]);
              if (other < kSand || kInfo[other].priority <= kInfo[self].priority) return '.';
              return kInfo[other].key;
            },
            a),
        m);
  }
  ok &= SetLayer(scene, "Obstacles", Palette({{'x', "block", "", ""}}, a),
                 Rows(
                     m, [&](int x, int y) { return Passable(m.get(x, y)) ? '.' : 'x'; }, a),
                 m);
  ok &= SetLayer(
      scene, "Fog",
      Palette({{'v', "void", "world/map/void", ""}, {'w', "water", "world/map/fog_water", ""}}, a),
      // Water all round: a cell beyond the layer would read as explored land.
      Rows(
          m,
          [&](int x, int y) {
            // Leaves a square around the start unfogged: a radius of 2 clears 5 by 5 cells.
            if (std::abs(x - m.startX) <= m.startRadius && std::abs(y - m.startY) <= m.startRadius)
              return '.';
            return m.get(x, y) == kWater ? 'w' : 'v';
          },
          a, 1),
      m, 1);
  std::vector<Entry> fogEdges;
  // The key is the mask as a hexadecimal digit: 3 (north and south) is '3', 10 (south and west) is
  // 'a'.
  const char* keys = "123456789abcdef";
  for (int mask = 1; mask < 16; ++mask)
    fogEdges.push_back({keys[mask - 1], "fogedge_" + std::to_string(mask),
                        "world/map/fogedge_" + std::to_string(mask), ""});
  ok &= SetLayer(scene, "FogEdge", Palette(fogEdges, a),
                 Rows(
                     m, [](int, int) { return '.'; }, a),
                 m);
  return ok;
}

// Accepts comments and trailing commas. The parser drops the comments, so a scene that is read
// here and written back loses them.
bool ReadJson(const fs::path& file, rapidjson::Document& doc) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  doc.Parse<rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag>(all.str().c_str());
  // A file that could not be opened leaves the stream failed. Requiring an object at the top lets
  // callers use HasMember at once.
  if (!in || doc.HasParseError() || !doc.IsObject()) {
    std::fprintf(stderr, "velmora-artgen: cannot read %s\n", file.c_str());
    return false;
  }
  return true;
}

// Only map and tiles are checked for; the numbers inside them must be present as integers, because
// GetInt and the member lookups require it.
bool ReadMap(const fs::path& worldJson, Map& m) {
  rapidjson::Document w;
  if (!ReadJson(worldJson, w) || !w.HasMember("map") || !w.HasMember("tiles")) return false;
  const Json& map = w["map"];
  m.minX = map["minX"].GetInt();
  m.minY = map["minY"].GetInt();
  m.width = map["width"].GetInt();
  m.height = map["height"].GetInt();
  m.startX = map["start"]["x"].GetInt();
  m.startY = map["start"]["y"].GetInt();
  m.startRadius = map["startExploredRadius"].GetInt();
  // Every tile becomes a place that gets cleared ground and a road, whatever its type.
  for (const auto& t : w["tiles"].GetArray())
    m.places.push_back({t["x"].GetInt(), t["y"].GetInt()});
  return true;
}

// Copies a picture onto the sheet at (x, y), each pixel drawn as a scale x scale block.
void Blit(Canvas& sheet, const Canvas& picture, int x, int y, int scale = 1) {
  const auto b = picture.ToBitmap();
  for (int py = 0; py < b.height(); ++py)
    for (int px = 0; px < b.width(); ++px) {
      const auto c = engine::gfx::Unpremultiply(b.at(px, py));
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          sheet.Blend(x + px * scale + dx, y + py * scale + dy,
                      {c.r / 255.f, c.g / 255.f, c.b / 255.f}, c.a / 255.f);
    }
}

// One sheet with a sample of everything the world's art holds, for a look without the game.
bool SaveSheet(const fs::path& file) {
  Canvas sheet(1040, 560);
  sheet.Fill([](float, float y) { return Mix(Hex(0x201a24), Hex(0x0e0c10), y / 560); });
  int x = 8;
  // A tile at scale 2 is 64 pixels wide, so a step of 72 leaves a gap of 8.
  for (int k = 0; k < kKinds; ++k, x += 72) Blit(sheet, TerrainTile(Kind(k), 0), x, 8, 2);
  Blit(sheet, FogTile(), x, 8, 2);
  Blit(sheet, FogWaterTile(), x + 72, 8, 2);
  x = 8;
  for (int k = kSand; k < kKinds; ++k)
    for (int side = 0; side < 4; ++side, x += 38) {
      // Edges are mostly transparent, so they are shown over water, and the fog edges below over
      // grass.
      Blit(sheet, TerrainTile(kWater, 0), x, 88);
      Blit(sheet, EdgeTile(Kind(k), side), x, 88);
    }
  x = 8;
  for (int mask = 1; mask < 16; ++mask, x += 38) {
    Blit(sheet, TerrainTile(kGrass, 0), x, 132);
    Blit(sheet, FogEdgeTile(mask), x, 132);
  }
  x = 8;
  Blit(sheet, CastlePicture(), x, 180);
  Blit(sheet, StallPicture(), x += 104, 180);
  for (Col c : {Hex(0x2f6a3a), Hex(0x7a7670), Hex(0xa82a22)})
    Blit(sheet, HuntingPicture(c), x += 104, 180);
  for (int i = 0; i < 3; ++i) Blit(sheet, EnterIcon(i), x += 104, 180);
  // Sixteen frames of 48 pixels, 64 apart, end at x 1016 and just fit the sheet's 1040.
  for (int d = 0; d < 4; ++d)
    for (int f = 0; f < 4; ++f) Blit(sheet, HeroFrame(d, f), 8 + (d * 4 + f) * 64, 300);
  for (int d = 0; d < 4; ++d)
    for (int f = 0; f < 2; ++f) Blit(sheet, HeroFrame(d, f * 2 + 1), 8 + (d * 2 + f) * 128, 380, 2);
  return sheet.Save(file);
}

// Tries every picture even after one fails, and returns false if any did.
bool SaveAll(const fs::path& dir) {
  bool ok = true;
  for (int k = 0; k < kKinds; ++k)
    for (int v = 0; v < 2; ++v)
      ok &= TerrainTile(Kind(k), v)
                .Save(dir / (std::string(kInfo[k].name) + "_" + std::to_string(v) + ".png"));
  // The same range as the edge palettes in WriteLayers, so each edge sprite named there has its
  // file.
  for (int k = kSand; k < kKinds; ++k)
    for (int side = 0; side < 4; ++side)
      ok &=
          EdgeTile(Kind(k), side)
              .Save(dir / ("edge_" + std::string(kInfo[k].name) + "_" + kSideName[side] + ".png"));
  ok &= FogTile().Save(dir / "void.png");
  ok &= FogWaterTile().Save(dir / "fog_water.png");
  for (int mask = 1; mask < 16; ++mask)
    ok &= FogEdgeTile(mask).Save(dir / ("fogedge_" + std::to_string(mask) + ".png"));
  ok &= CastlePicture().Save(dir / "castle.png");
  ok &= StallPicture().Save(dir / "vendor.png");
  ok &= HuntingPicture(Hex(0x2f6a3a)).Save(dir / "hunting.png");
  ok &= HuntingPicture(Hex(0x7a7670)).Save(dir / "hunting_grey.png");
  ok &= HuntingPicture(Hex(0xa82a22)).Save(dir / "hunting_red.png");
  for (int i = 0; i < 3; ++i)
    ok &= EnterIcon(i).Save(dir / ("enter_" + std::to_string(i) + ".png"));
  // In the order of HeroFrame's dir; frame 2 to the left is hero_left_2.png.
  const char* dirs[4] = {"down", "up", "left", "right"};
  for (int d = 0; d < 4; ++d)
    for (int f = 0; f < 4; ++f)
      ok &= HeroFrame(d, f).Save(
          dir / ("hero_" + std::string(dirs[d]) + "_" + std::to_string(f) + ".png"));
  return ok;
}

}  // namespace

bool WorldArt(const fs::path& contentDir, const fs::path& realmDataDir, const fs::path& sheet) {
  // The sheet needs no map data, so it is drawn before world.json is read.
  if (!sheet.empty() && !SaveSheet(sheet)) return false;
  Map m;
  if (!ReadMap(realmDataDir / "world.json", m)) return false;
  LayOut(m);
  if (!SaveAll(contentDir / "world" / "map")) return false;
  const fs::path sceneFile = contentDir / "scenes" / "World.scene.json";
  rapidjson::Document scene;
  if (!ReadJson(sceneFile, scene) || !scene.HasMember("objects")) return false;
  // The scene has changed only in memory so far. Stopping here when a layer is missing leaves the
  // file on disk as it was.
  if (!WriteLayers(scene, m)) return false;
  rapidjson::StringBuffer out;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> w(out);
  // One space per level keeps the long scene file from swelling with indentation.
  w.SetIndent(' ', 1);
  scene.Accept(w);
  std::ofstream file(sceneFile, std::ios::binary | std::ios::trunc);
  file << out.GetString() << "\n";
  // Flushing before the check brings out errors of buffered output, and a file that failed to open
  // is caught here as well.
  if (!file.flush()) {
    std::fprintf(stderr, "velmora-artgen: cannot write %s\n", sceneFile.c_str());
    return false;
  }
  return true;
}

}  // namespace artgen
