/*
 * Draws the art of the rewards screens in code and writes it as PNG files under icons/rewards.
 * RewardsArt opens a fresh canvas for each picture, hands it to one painter and saves the result,
 * adding a small border file for the cards and the frame that get sliced. Painters build shapes
 * from signed distance functions, negative inside, and paint from back to front, so the order of
 * their calls decides what covers what. The chest pictures share their parts and take colours from
 * one table of qualities. A failed save is reported and remembered, but the remaining pictures are
 * still drawn.
 */
#include "RewardsArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"

namespace artgen {
namespace fs = std::filesystem;
namespace {

using Sdf = std::function<float(float, float)>;

// Signed distance to a closed polygon (negative inside), for any simple polygon.
float SdPolygon(float x, float y, const std::vector<std::pair<float, float>>& v) {
  // The distance starts huge and the sign positive, so an empty list of corners counts as far
  // outside. The sign flips once for each edge crossed by a horizontal ray from the point, and an
  // odd number of flips leaves it negative, meaning inside.
  float d = 1e9f, sign = 1;
  // j trails i by one and starts at the last corner, which brings in the closing edge without
  // repeating the first corner in the list.
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const float ex = v[j].first - v[i].first, ey = v[j].second - v[i].second;
    const float wx = x - v[i].first, wy = y - v[i].second;
    // The clamp keeps the nearest point on the edge itself, not on the endless line through it.
    // The division needs neighbouring corners to differ.
    const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.f, 1.f);
    d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
    // One end of the edge is tested with >= and the other with <, so a ray passing exactly through
    // a shared corner is not counted for both edges.
    const bool a = y >= v[i].second, b = y<v[j].second, c = ex * wy> ey * wx;
    if ((a && b && c) || (!a && !b && !c)) sign = -sign;
  }
  return sign * d;
}

const Col kGold = Hex(0xD6B060);
const Col kBrightGold = Hex(0xEAC250);
const Col kParchment = Hex(0xEADCB8);
const Col kInk = Hex(0x3A2C1E);
const Col kHollow = Hex(0x1A100A);

// How a chest of one quality is made: its wood, its metal, its stone (none for the plainest) and
// the light that spills out when it opens.
struct ChestLook {
  // Forms part of the file names and also switches on extras: "unique" gets runes in Front and
  // "epic" gets sparkles in Stars. Renaming a quality therefore changes both.
  const char* quality;
  Col wood, metal;
  bool gem;
  // The stone colour is read only for the gem and the runes, so a row without a gem can leave it
  // empty.
  Col stone, light;
};

const ChestLook kChests[] = {
    {"normal", Hex(0x8A5A2E), Hex(0x74747A), false, {}, Hex(0xF0D890)},
    {"magic", Hex(0x5E3C24), Hex(0xC8D2E0), true, Hex(0x3D7BFF), Hex(0x8FB4FF)},
    {"unique", Hex(0x4E3C2A), Hex(0xA87C42), true, Hex(0x3FCF5A), Hex(0x8FF0A0)},
    {"legendary", Hex(0x7A1E1E), Hex(0xD6B060), true, Hex(0xE0393A), Hex(0xFF9A7A)},
    {"epic", Hex(0x2E2446), Hex(0xF2C53D), true, Hex(0xF2C53D), Hex(0xFFE890)},
};

// The chest's parts on a 128 × 128 canvas: a box from y 62 to 110 under a rounded lid.
float Body(float x, float y) {
  // Centre and half sizes: 64 ± 48 across gives x 16 to 112.
  return SdBox(x, y, 64, 86, 48, 24, 5);
}
float Lid(float x, float y) {
  // y grows downwards, so y - 64 is negative above the rim and keeps just the upper half of the
  // ellipse.
  return Both(SdEllipse(x, y, 64, 64, 48, 28), y - 64);
}
// The straps run from y 30 to 118, past both lid and box. Callers cut them to the part they are
// painting.
float Straps(float x, float y) {
  return Union(SdBox(x, y, 32, 74, 6, 44), SdBox(x, y, 96, 74, 6, 44));
}

void Planks(Canvas& c, const ChestLook& look, float top) {
  // With top at 62 the seams fall at y 74, 88 and 102; the next, 116, would lie below the box.
  for (float y = top + 12; y < 106; y += 14)
    c.Flat([y](float px, float py) { return Both(SdBox(px, py, 64, y, 46, 0.8f), Body(px, py)); },
           Scale(look.wood, 0.55f), 0.6f);
}

// The front of the chest every picture shares: body, planks, straps, corner caps and the lock.
void Front(Canvas& c, const ChestLook& look) {
  // Later parts cover earlier ones: the seams must follow the wood, and the metal must follow the
  // seams to hide them where they cross.
  c.Shape(Body, look.wood, 2.5f, 3, 0.25f);
  Planks(c, look, 62);
  // Subtracting 0.5 grows the body by half a pixel, so the straps reach just over its edge.
  c.Shape([](float x, float y) { return Both(Straps(x, y), Body(x, y) - 0.5f); }, look.metal, 1.5f,
          0, 0.5f);
  // The caps span 6 either side of 19 and 109, so they stick out 3 beyond the box's sides at 16
  // and 112.
  for (float cx : {19.f, 109.f})
    c.Shape([cx](float x, float y) { return SdBox(x, y, cx, 104, 6, 6, 2); }, look.metal, 1.5f, 0,
            0.5f);
  // The rim where the lid meets the box.
  c.Shape([](float x, float y) { return SdBox(x, y, 64, 64, 50, 3.5f, 1.5f); }, look.metal, 1.5f, 1,
          0.55f);
  // The lock plate comes after the rim because it starts at y 62 and overlaps it.
  c.Shape([](float x, float y) { return SdBox(x, y, 64, 74, 10, 12, 3); }, look.metal, 1.5f, 2,
          0.6f);
  // The keyhole is a round hole joined to a slot that begins inside it, at y 72.5, so they read as
  // one opening.
  c.Flat(
      [](float x, float y) {
        return Union(SdCircle(x, y, 64, 71, 3.2f), SdBox(x, y, 64, 77, 1.6f, 4.5f));
      },
      kHollow);
  // Each rune is an upright stroke with two short arms rising to the right, placed between a strap
  // and the lock.
  if (std::string(look.quality) == "unique")  // green runes burnt into the wood
    for (float cx : {48.f, 80.f})
      c.Flat(
          [cx](float x, float y) {
            return Union(SdCapsule(x, y, cx, 80, cx, 99, 1.4f),
                         Union(SdCapsule(x, y, cx, 85, cx + 6, 80, 1.4f),
                               SdCapsule(x, y, cx, 92, cx + 6, 87, 1.4f)));
          },
          look.stone, 0.85f);
}

void Gem(Canvas& c, const ChestLook& look, float cx, float cy, float r) {
  c.Glow(cx, cy, r * 3, look.stone, 0.5f);
  c.Shape([=](float x, float y) { return SdCircle(x, y, cx, cy, r); }, look.stone, 1.5f, 0, 0.8f);
  c.Flat([=](float x, float y) { return SdCircle(x, y, cx - r * 0.35f, cy - r * 0.35f, r * 0.3f); },
         {1, 1, 1}, 0.7f);
}

void Stars(Canvas& c, const ChestLook& look) {
  if (std::string(look.quality) != "epic") return;
  // The fixed seed keeps the sparkles from moving between runs. Their ranges keep the centres on
  // the front of the box, below the rim.
  Rng rng(7);
  for (int i = 0; i < 9; ++i) c.Glow(rng.Range(24, 104), rng.Range(72, 102), 4, look.light, 0.9f);
}

void ClosedChest(Canvas& c, const ChestLook& look) {
  c.Flat([](float x, float y) { return SdEllipse(x, y, 64, 114, 54, 8); }, {0, 0, 0}, 0.3f);
  // The lid and its straps are painted before Front, so the rim covers their cut lower edge at y
  // 64. The gem follows, over the band across the lid.
  c.Shape(Lid, look.wood, 2.5f, 2, 0.3f);
  c.Flat([&](float x, float y) { return Both(SdBox(x, y, 64, 50, 46, 0.8f), Lid(x, y)); },
         Scale(look.wood, 0.55f), 0.6f);
  c.Shape([](float x, float y) { return Both(Straps(x, y), Lid(x, y) - 0.5f); }, look.metal, 1.5f,
          0, 0.5f);
  Front(c, look);
  if (look.gem) Gem(c, look, 64, 48, 6.5f);
  Stars(c, look);
}

void OpenChest(Canvas& c, const ChestLook& look) {
  c.Flat([](float x, float y) { return SdEllipse(x, y, 64, 114, 54, 8); }, {0, 0, 0}, 0.3f);
  // The lid tipped back: its inside faces the viewer above the box, planked and strapped.
  c.Shape([](float x, float y) { return SdBox(x, y, 64, 40, 46, 22, 6); }, look.metal, 2, 0, 0.4f);
  // Kept as a named shape because it both paints the recess and trims the seams below to it.
  const Sdf inside = [](float x, float y) {
    return SdBox(x, y, 64, 42, 40, 17, 4);
  };
  c.Shape(inside, Scale(look.wood, 0.6f), 1.5f, 0, 0.1f);
  for (float y = 34; y < 58; y += 8)
    c.Flat([&inside, y](float px,
                        float py) { return Both(SdBox(px, py, 64, y, 40, 0.7f), inside(px, py)); },
           Scale(look.wood, 0.35f), 0.7f);
  // The light is painted after the lid and before the box, so it shines on the lid's inside while
  // the front of the box hides its lower part.
  c.Glow(64, 62, 44, look.light, 0.55f);
  Front(c, look);
  // The hollow and what lies in it, then the rim again over the treasure's lower edge.
  c.Flat([](float x, float y) { return SdEllipse(x, y, 64, 62, 46, 6); }, kHollow);
  // The lowest coin reaches y 67 (60 + 7). The second rim, from 62 to 68, covers that edge, which
  // makes the coins seem to lie inside the box.
  const std::pair<float, float> coins[] = {{44, 58}, {58, 55}, {74, 56}, {86, 59}, {66, 60}};
  for (const auto& [cx, cy] : coins) {
    c.Shape([cx, cy](float x, float y) { return SdCircle(x, y, cx, cy, 7); }, kBrightGold, 1.2f, 0,
            0.7f);
    c.Flat(
        [cx, cy](float x, float y) {
          // Cutting the smaller circle from the larger leaves an embossed ring one pixel wide.
          return Cut(SdCircle(x, y, cx, cy, 4.5f), SdCircle(x, y, cx, cy, 3.5f));
        },
        Scale(kBrightGold, 0.6f));
  }
  if (look.gem) Gem(c, look, 52, 52, 5.5f);
  c.Shape([](float x, float y) { return SdBox(x, y, 64, 65, 50, 3, 1.5f); }, look.metal, 1.5f, 0,
          0.55f);
  for (const auto& [dx, dy] : std::vector<std::pair<float, float>>{{40, 30}, {90, 34}, {64, 22}})
    c.Glow(dx, dy, 6, {1, 1, 0.9f}, 0.8f);
}

// A stack of coins and one coin leaning on it.
void GoldIcon(Canvas& c) {
  for (int i = 0; i < 4; ++i) {
    // Coins are painted from the bottom up, at y 50, 43.5, 37 and 30.5. The 6.5 step is a little
    // more than the 5 of a coin's side, and each coin covers part of the top of the one below.
    const float cy = 50 - i * 6.5f;
    c.Shape(
        [cy](float x, float y) {
          // Two ellipses 5 apart with a box between them give the outline of a short cylinder.
          return Union(
              Union(SdEllipse(x, y, 26, cy, 17, 5.5f), SdBox(x, y, 26, cy + 2.5f, 17, 2.5f)),
              SdEllipse(x, y, 26, cy + 5, 17, 5.5f));
        },
        kBrightGold, 1.5f, i == 0 ? 2.f : 0.f, 0.5f);
  }
  c.Shape([](float x, float y) { return SdCircle(x, y, 44, 40, 15); }, kBrightGold, 2, 2, 0.6f);
  c.Flat(
      [](float x, float y) { return Cut(SdCircle(x, y, 44, 40, 10), SdCircle(x, y, 44, 40, 8)); },
      Scale(kBrightGold, 0.55f));
  c.Flat([](float x, float y) { return SdBox(x, y, 44, 40, 2, 5, 1); }, Scale(kBrightGold, 0.55f));
}

// Three cut crystals in a cluster.
void CrystalIcon(Canvas& c) {
  const auto crystal = [&c](float cx, float cy, float w, float h, Col col) {
    // Two triangles share a base at cy. The lower one is half as tall again, so the middle crystal
    // runs from y 8 to 48.
    const Sdf shape = [=](float x, float y) {
      return Union(SdTriangle(x, y, cx - w, cy, cx + w, cy, cx, cy - h),
                   SdTriangle(x, y, cx - w, cy, cx + w, cy, cx, cy + h * 1.5f));
    };
    c.Shape(shape, col, 1.8f, 2, 0.7f);
    // Adding 2 shrinks the shape by two pixels, and x - cx keeps its left half, which gives one
    // lit facet.
    c.Flat([=](float x, float y) { return Both(shape(x, y) + 2, x - cx); }, {1, 1, 1}, 0.3f);
    c.Flat([=](float x, float y) { return SdBox(x, y, cx, cy, w - 2, 0.6f); }, Scale(col, 0.5f),
           0.7f);
  };
  crystal(20, 30, 10, 12, Hex(0x2FB894));
  crystal(46, 32, 10, 12, Hex(0x2FB894));
  // The larger crystal is painted last to stand in front of the two at its sides.
  crystal(33, 24, 13, 16, Hex(0x46E0BC));
  c.Glow(26, 14, 5, {1, 1, 1}, 0.9f);
}

// A bright star in a ring of light.
void ExperienceIcon(Canvas& c) {
  constexpr float kPi = 3.14159265f;
  std::vector<std::pair<float, float>> corners;
  for (int k = 0; k < 10; ++k) {
    // Ten corners, 36 degrees apart, alternate between radius 27 and 11.5. Starting at -90 degrees
    // puts a point at the top, since y grows downwards: the first corner is (32, 7).
    const float a = -kPi / 2 + k * kPi / 5, r = k % 2 == 0 ? 27.f : 11.5f;
    corners.emplace_back(32 + r * std::cos(a), 34 + r * std::sin(a));
  }
  const Sdf star = [corners](float x, float y) {
    return SdPolygon(x, y, corners);
  };
  c.Glow(32, 33, 30, Hex(0x7AB8FF), 0.6f);
  c.Shape(star, Hex(0x9CCBFF), 1.8f, 2, 0.7f);
  c.Glow(32, 31, 8, {1, 1, 1}, 0.8f);
}

// A key, its bow at the top left and its bit at the bottom right.
void KeyIcon(Canvas& c, Col metal) {
  const float s = std::sqrt(0.5f);
  // Turns the sampled point rather than the shape, so the key can be described lying flat. A
  // rotation keeps lengths, so the distances stay true.
  const auto turned = [s](float x, float y, auto&& f) {
    // Rotated by 45 degrees about the centre, so the key lies along the diagonal.
    const float dx = x - 32, dy = y - 32;
    return f(32 + (dx + dy) * s, 32 + (dy - dx) * s);
  };
  // The key holds its own copy of the helper. In the flat frame the bow is centred at u 14, which
  // lands near (19, 19) on the canvas.
  const Sdf key = [turned](float x, float y) {
    return turned(x, y, [](float u, float v) {
      const float bow = Cut(SdCircle(u, v, 14, 32, 11), SdCircle(u, v, 14, 32, 5));
      const float shaft = SdBox(u, v, 38, 32, 16, 3, 1);
      const float bit =
          Union(SdBox(u, v, 48, 38, 2.5f, 5, 0.5f), SdBox(u, v, 54, 37, 2.5f, 4, 0.5f));
      return Union(bow, Union(shaft, bit));
    });
  };
  c.Shape(key, metal, 1.8f, 2, 0.6f);
}

// A card of the calendar on 96 × 96, sliced 24 from each edge: a gold rim around parchment; a
// claimed day's card is darker and grey.
void DayCard(Canvas& c, bool claimed) {
  const Col rim = claimed ? Hex(0x8A7A5E) : kGold;
  const Col paper = claimed ? Hex(0xA89C84) : kParchment;
  c.Shape([](float x, float y) { return SdBox(x, y, 48, 48, 45, 45, 10); }, rim, 2, 0, 0.6f);
  c.Shape([](float x, float y) { return SdBox(x, y, 48, 48, 38, 38, 7); }, paper, 1.2f, 0, 0.15f);
  // The fibres of the paper.
  for (int y = 10; y < 86; ++y)
    for (int x = 10; x < 86; ++x) {
      // Tests the pixel's centre and stays a pixel inside the paper, so the grain does not spill
      // onto the rim.
      if (SdBox(x + 0.5f, y + 0.5f, 48, 48, 37, 37, 6) > 0) continue;
      c.Blend(x, y, Scale(paper, 0.7f), 0.18f * Fbm(x * 0.12f, y * 0.12f, claimed ? 5 : 4));
    }
}

// Today's mark: a thick bright gold frame with a glow, open in the middle (sliced 30).
void TodayFrame(Canvas& c) {
  // Three nested bands, each a pixel narrower on both sides than the last, overlap in the middle,
  // so the faint colour builds up there and fades towards the edges.
  for (int i = 0; i < 3; ++i)
    c.Flat(
        [i](float x, float y) {
          return Cut(SdBox(x, y, 48, 48, 47 - i, 47 - i, 12),
                     SdBox(x, y, 48, 48, 36 + i, 36 + i, 8));
        },
        Hex(0xFFD870), 0.18f);
  c.Shape(
      [](float x, float y) {
        return Cut(SdBox(x, y, 48, 48, 43, 43, 10), SdBox(x, y, 48, 48, 37, 37, 7));
      },
      kBrightGold, 1.5f, 0, 0.8f);
  // The studs lie within 14 pixels of the canvas edges, inside the 30 pixel border, so slicing
  // leaves them in the unstretched corners.
  for (const auto& [cx, cy] :
       std::vector<std::pair<float, float>>{{8, 8}, {88, 8}, {8, 88}, {88, 88}}) {
    c.Shape([cx, cy](float x, float y) { return SdCircle(x, y, cx, cy, 6); }, kBrightGold, 1.5f, 0,
            0.8f);
    c.Shape([cx, cy](float x, float y) { return SdCircle(x, y, cx, cy, 2.5f); }, Hex(0xB0202A), 1,
            0, 0.8f);
  }
}

// A green wax seal with a check mark: the day is claimed.
void ClaimedSeal(Canvas& c) {
  const Sdf seal = [](float x, float y) {
    const float a = std::atan2(y - 32, x - 32);
    // The radius swings between 22 and 26 in nine waves. The factor must be a whole number, or the
    // edge would show a step on the left, where atan2 jumps from pi to -pi.
    return SdCircle(x, y, 32, 32, 24 + 2 * std::sin(a * 9));
  };
  c.Shape(seal, Hex(0x3E7A3A), 2, 3, 0.4f);
  c.Flat(
      [](float x, float y) { return Cut(SdCircle(x, y, 32, 32, 18), SdCircle(x, y, 32, 32, 16)); },
      Hex(0x2A5628), 0.8f);
  c.Shape(
      [](float x, float y) {
        return Union(SdCapsule(x, y, 22, 33, 29, 41, 3.2f), SdCapsule(x, y, 29, 41, 43, 24, 3.2f));
      },
      Hex(0xF4EBD0), 1, 0, 0.3f);
}

// The premium crown: five points with pearls over a band of stones, on a red velvet cap.
void Crown(Canvas& c) {
  c.Shape([](float x, float y) { return SdEllipse(x, y, 64, 56, 36, 24); }, Hex(0x8A1E2A), 2, 0,
          0.3f);
  const Sdf points = [](float x, float y) {
    float d = SdBox(x, y, 64, 58, 46, 12, 2);
    // The triangles start at y 62, inside the box, so points and base merge into one outline. The
    // band painted later covers the join.
    const float tips[][2] = {{20, 22}, {42, 30}, {64, 14}, {86, 30}, {108, 22}};
    for (const auto& t : tips)
      d = Union(d, SdTriangle(x, y, t[0] - 13, 62, t[0] + 13, 62, t[0], t[1]));
    return d;
  };
  c.Shape(points, kBrightGold, 2.2f, 3, 0.6f);
  for (const float tx : {20.f, 42.f, 64.f, 86.f, 108.f}) {
    // Repeats the tip heights less 2, so each pearl sits just above its point. Moving a tip means
    // changing both places.
    const float ty = tx == 64 ? 12 : (tx == 42 || tx == 86 ? 28 : 20);
    c.Shape([tx, ty](float x, float y) { return SdCircle(x, y, tx, ty, 5); }, Hex(0xF2EEE0), 1.2f,
            0, 0.8f);
  }
  c.Shape([](float x, float y) { return SdBox(x, y, 64, 74, 48, 9, 3); }, kGold, 2, 2, 0.6f);
  const std::pair<float, Col> stones[] = {
      {34, Hex(0x3D7BFF)}, {64, Hex(0xE0393A)}, {94, Hex(0x3FCF5A)}};
  for (const auto& [sx, col] : stones) {
    c.Shape([sx](float x, float y) { return SdEllipse(x, y, sx, 74, 8, 6); }, col, 1.2f, 0, 0.8f);
    c.Glow(sx - 2, 72, 4, {1, 1, 1}, 0.6f);
  }
  // Two pearls fill the gaps between the stones, and two sit on the ends of the band.
  for (const float px : {16.f, 49.f, 79.f, 112.f})
    c.Shape([px](float x, float y) { return SdCircle(x, y, px, 74, 2.5f); }, Hex(0xF2EEE0), 1, 0,
            0.8f);
}

// An hourglass in a wooden frame, most of its sand still above.
void Hourglass(Canvas& c) {
  const Col wood = Hex(0x7A4A26);
  const Sdf glass = [](float x, float y) {
    // The triangles meet at the single point (24, 24). Subtracting 1.5 swells the outline and
    // opens a neck about 3 pixels wide for the sand.
    return Union(SdTriangle(x, y, 12, 8, 36, 8, 24, 24), SdTriangle(x, y, 12, 40, 36, 40, 24, 24)) -
           1.5f;
  };
  c.Shape(glass, Hex(0xD8E8F0), 1.2f, 0, 0.6f);
  // The upper sand is 18 wide and 10 deep, the lower heap 12 by 6, so most is still to fall. The
  // thin stream from y 23 to 33 links them.
  c.Flat([](float x, float y) { return SdTriangle(x, y, 15, 12, 33, 12, 24, 22); }, Hex(0xD8B060));
  c.Flat([](float x, float y) { return SdTriangle(x, y, 18, 39, 30, 39, 24, 33); }, Hex(0xD8B060));
  c.Flat([](float x, float y) { return SdBox(x, y, 24, 28, 0.7f, 5); }, Hex(0xD8B060));
  for (const float y0 : {6.f, 42.f})
    c.Shape([y0](float x, float y) { return SdBox(x, y, 24, y0, 16, 3, 1.5f); }, wood, 1.5f, 1,
            0.4f);
  for (const float x0 : {10.f, 38.f})
    c.Shape([x0](float x, float y) { return SdBox(x, y, x0, 24, 1.6f, 17); }, wood, 1, 0, 0.3f);
}

// The rewarded video's sign: a red play mark in a gold ring.
void VideoSign(Canvas& c) {
  c.Shape([](float x, float y) { return SdCircle(x, y, 32, 32, 26); }, kGold, 2, 2, 0.6f);
  c.Shape([](float x, float y) { return SdCircle(x, y, 32, 32, 20); }, Hex(0x2A2118), 1, 0, 0.1f);
  // The corners average to about x 31.7, so the mark looks centred in the ring; adding 0.5 trims
  // it by half a pixel.
  c.Shape([](float x, float y) { return SdTriangle(x, y, 25, 20, 25, 44, 45, 32) + 0.5f; },
          Hex(0xC0303A), 1.2f, 0, 0.6f);
}

// Writes the same border for all four edges beside the picture: day.png gets day.sprite.json.
// Returns false if the file cannot be opened.
bool WriteBorder(const fs::path& png, int border) {
  fs::path json = png;
  json.replace_extension(".sprite.json");
  std::ofstream out(json);
  const std::string b = std::to_string(border);
  out << "{\"border\": [" << b << ", " << b << ", " << b << ", " << b << "]}\n";
  return static_cast<bool>(out);
}

}  // namespace

// Returns true only if every save succeeded. Existing files of the same names are replaced by the
// new pictures.
bool RewardsArt(const fs::path& contentDir) {
  const fs::path dir = contentDir / "icons" / "rewards";
  std::error_code ec;
  // An error here is not reported by itself; without the folder the saves below fail and are
  // reported one by one.
  fs::create_directories(dir, ec);
  bool ok = true;
  const auto draw = [&](const std::string& name, int w, int h,
                        const std::function<void(Canvas&)>& f, int border = 0) {
    Canvas c(w, h);
    f(c);
    const fs::path file = dir / (name + ".png");
    // The border file is written only after its picture was saved, and a border of 0 means none is
    // needed.
    const bool saved = c.Save(file) && (border == 0 || WriteBorder(file, border));
    if (!saved) std::fprintf(stderr, "velmora-artgen: cannot write %s\n", file.string().c_str());
    ok &= saved;
  };
  // Each quality yields three files, for example chest_magic, chest_magic_open and key_magic, so a
  // new row in the table needs no change here.
  for (const ChestLook& look : kChests) {
    draw(std::string("chest_") + look.quality, 128, 128,
         [&look](Canvas& c) { ClosedChest(c, look); });
    draw(std::string("chest_") + look.quality + "_open", 128, 128,
         [&look](Canvas& c) { OpenChest(c, look); });
    draw(std::string("key_") + look.quality, 64, 64,
         [&look](Canvas& c) { KeyIcon(c, Mix(look.metal, kGold, 0.25f)); });
  }
  draw("gold", 64, 64, GoldIcon);
  draw("crystals", 64, 64, CrystalIcon);
  draw("experience", 64, 64, ExperienceIcon);
  draw("keys", 64, 64, [](Canvas& c) { KeyIcon(c, Hex(0xC89A40)); });
  // The border passed here must match the artwork: 24 pixels takes in the card's rim and both
  // rounded corners, so only straight edges stretch.
  draw(
      "day", 96, 96, [](Canvas& c) { DayCard(c, false); }, 24);
  draw(
      "day_claimed", 96, 96, [](Canvas& c) { DayCard(c, true); }, 24);
  draw("today", 96, 96, TodayFrame, 30);
  draw("claimed", 64, 64, ClaimedSeal);
  draw("crown", 128, 96, Crown);
  draw("hourglass", 48, 48, Hourglass);
  draw("video", 64, 64, VideoSign);
  return ok;
}

}  // namespace artgen
