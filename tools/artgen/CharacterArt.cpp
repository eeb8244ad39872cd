/*
 * Paints the class emblems, the padlock and the walk frames and writes them as PNG files. An
 * emblem is built in layers: a gold shield, a smaller shield in the branch's colour, then the
 * class sign on top. Shield, Sign and Emblem share one 128-pixel coordinate system, so moving the
 * shield means moving the signs as well. The walk frames are drawn by WalkFrame and only named and
 * saved here.
 */
#include "CharacterArt.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Canvas.h"
#include "HeroLooks.h"

namespace artgen {
namespace {

// The branches' colours: knight, warrior, rogue, archer, gladiator, fire mage, necromancer,
// frost mage (the same as their skill icons).
Col Colour(int branch) {
  static const std::uint32_t colours[] = {0x4f7fd0, 0xc24a2e, 0x5a8f3a, 0x3e9f5e,
                                          0xc89a2e, 0xff6a1e, 0x7d3fb0, 0x5fd0ff};
  // Branches count from 1. A number out of range takes the nearest end of the table.
  return Hex(colours[std::clamp(branch - 1, 0, 7)]);
}

// Joins a rounded box and a triangle that overlap around y = 60, which hides the seam. The inset
// shrinks both and lifts the tip by 1.6 times as much: an inset of 7 moves it from 118 to 106.8.
float Shield(float x, float y, float inset) {
  const float top = SdBox(x, y, 64, 44, 44 - inset, 30 - inset, 6);
  const float point = SdTriangle(x, y, 20 + inset, 60, 108 - inset, 60, 64, 118 - inset * 1.6f);
  return Union(top, point);
}

// The class sign, drawn in light metal over the shield.
void Sign(Canvas& c, int branch, Col metal) {
  switch (branch) {
    case 1:  // knight: a cross
      c.Shape(
          [](float x, float y) {
            return Union(SdBox(x, y, 64, 62, 7, 34, 2), SdBox(x, y, 64, 50, 26, 7, 2));
          },
          metal, 1.5f, 2);
      break;
    case 2:  // warrior: an axe
      c.Shape([](float x, float y) { return SdCapsule(x, y, 50, 96, 76, 30, 4); }, Hex(0x8a5a30),
              1.5f, 2);
      // The second circle bites into the right side of the first, shaping the axe head. The handle
      // is already painted, so the head lies over it.
      c.Shape([](float x,
                 float y) { return Cut(SdCircle(x, y, 80, 40, 22), SdCircle(x, y, 100, 40, 14)); },
              metal, 1.5f, 2);
      break;
    case 3:  // rogue: two crossed daggers
      c.Shape([](float x, float y) { return SdCapsule(x, y, 40, 92, 86, 30, 4); }, metal, 1.5f, 2);
      c.Shape([](float x, float y) { return SdCapsule(x, y, 88, 92, 42, 30, 4); }, metal, 1.5f, 2);
      break;
    case 4:  // archer: a bow and an arrow
      // Cutting a slightly smaller circle set 6 pixels to the left leaves a crescent, 8 pixels
      // thick at the right and thinning to its tips.
      c.Shape([](float x,
                 float y) { return Cut(SdCircle(x, y, 54, 62, 34), SdCircle(x, y, 48, 62, 32)); },
              Hex(0x8a5a30), 1.5f, 2);
      c.Shape(
          [](float x, float y) {
            return Union(SdCapsule(x, y, 40, 62, 96, 62, 2.5f),
                         SdTriangle(x, y, 96, 54, 96, 70, 108, 62));
          },
          metal, 1.2f, 1);
      break;
    case 5:  // gladiator: a trident
      // Shaft, crossbar and side prongs form one Union, so the outline follows the whole trident
      // and does not cross its joints.
      c.Shape(
          [](float x, float y) {
            return Union(SdCapsule(x, y, 64, 100, 64, 30, 4),
                         Union(SdCapsule(x, y, 46, 50, 82, 50, 3.5f),
                               Union(SdCapsule(x, y, 46, 50, 46, 30, 3.5f),
                                     SdCapsule(x, y, 82, 50, 82, 30, 3.5f))));
          },
          metal, 1.5f, 2);
      break;
    case 6:  // fire mage: a flame
      // The glow comes before the flame, otherwise it would wash over its edges.
      c.Glow(64, 62, 40, Hex(0xffa040), 0.8f);
      c.Shape(
          [](float x, float y) {
            return Union(SdCircle(x, y, 64, 72, 20), SdTriangle(x, y, 46, 66, 82, 66, 60, 26));
          },
          Hex(0xffd070), 1.5f, 0, 0.8f);
      break;
    case 7:  // necromancer: a skull
      c.Shape(
          [](float x, float y) {
            return Union(SdCircle(x, y, 64, 56, 24), SdBox(x, y, 64, 80, 14, 10, 3));
          },
          Hex(0xe8e2d0), 1.5f, 2);
      // The eye sockets are painted over the bone, not cut through it, so the shield does not show
      // in them.
      c.Flat([](float x,
                float y) { return Union(SdCircle(x, y, 55, 56, 6), SdCircle(x, y, 73, 56, 6)); },
             Hex(0x201828));
      break;
    default:  // frost mage: a snowflake
      c.Glow(64, 62, 40, Hex(0xc0f0ff), 0.7f);
      c.Shape(
          [](float x, float y) {
            // All three bars have their middle at (64, 62), so they read as six arms.
            return Union(SdCapsule(x, y, 64, 30, 64, 94, 3.5f),
                         Union(SdCapsule(x, y, 36, 46, 92, 78, 3.5f),
                               SdCapsule(x, y, 36, 78, 92, 46, 3.5f)));
          },
          Hex(0xeefaff), 1.5f, 1);
      break;
  }
}

Canvas Emblem(int branch) {
  Canvas c(128, 128);
  const Col base = Colour(branch);
  // The inner shield covers all but a border of this one, and that border is the gold rim.
  c.Shape([](float x, float y) { return Shield(x, y, 0); }, Hex(0xd6b060), 2.f, 3, 0.5f);
  c.Shape([](float x, float y) { return Shield(x, y, 7); }, Scale(base, 0.8f), 1.5f, 0, 0.3f);
  // The metal takes 15 percent of the branch's colour. The flame, skull and snowflake use colours
  // of their own.
  Sign(c, branch, Mix(Hex(0xe8e2d0), base, 0.15f));
  return c;
}

// A padlock over the portraits a hero has not reached yet.
Canvas Lock() {
  Canvas c(96, 96);
  c.Fill([](float x, float y) {
    // A corner is about 67.9 pixels from the middle, so dividing by 68 keeps the weight below 1;
    // Mix itself does not clamp.
    return Mix(Hex(0x2b2437), Hex(0x1b1826), std::hypot(x - 48, y - 48) / 68);
  });
  c.Shape(
      [](float x, float y) {
        // Radius 18 less radius 10 leaves a shackle 8 pixels thick. Its closed lower end reaches y
        // = 64, behind the body, which is painted next and starts at 44.
        return Cut(SdCapsule(x, y, 48, 30, 48, 46, 18), SdCapsule(x, y, 48, 30, 48, 50, 10));
      },
      Hex(0xa8a8b0), 1.5f, 2);
  c.Shape([](float x, float y) { return SdBox(x, y, 48, 62, 24, 18, 4); }, Hex(0xd6b060), 2.f, 3,
          0.5f);
  c.Flat([](float x,
            float y) { return Union(SdCircle(x, y, 48, 58, 5), SdBox(x, y, 48, 68, 2.5f, 7)); },
         Hex(0x342418));
  return c;
}

}  // namespace

bool CharacterArt(const std::filesystem::path& contentDir) {
  bool ok = Lock().Save(contentDir / "icons" / "lock.png");
  for (int branch = 1; branch <= 8; ++branch) {
    const auto file = contentDir / "icons" / ("branch_" + std::to_string(branch) + ".png");
    // Save has already printed the cause; this adds the path and goes on with the other branches.
    if (!Emblem(branch).Save(file)) {
      std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
      ok = false;
    }
  }
  return ok;
}

bool WalkFrames(const std::set<int>& heroSkins, const std::filesystem::path& skinsDir) {
  static const char* const kDirections[4] = {"down", "up", "left", "right"};
  bool ok = true;
  for (int id : heroSkins)
    for (int d = 0; d < 4; ++d)
      for (int f = 0; f < 4; ++f)
        ok &= WalkFrame(id, d, f).Save(skinsDir /
                                       ("Walk" + std::to_string(id) + "_" + kDirections[d] + "_" +
                                        std::to_string(f) + ".png"));
  return ok;
}

}  // namespace artgen
