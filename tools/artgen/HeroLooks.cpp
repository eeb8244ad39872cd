/*
 * Turns a hero id into a set of colours and gear, then paints that hero as a battle figure, a
 * portrait or a walking frame. Each of the three entry points fetches the look with LookOf and the
 * skin with SkinTone, so one id is dressed alike in all of them. HeadGear is shared by the three
 * and sized by a head radius, while Weapons serves the battle figure alone and works in its design
 * units. The walking frame also leans on the Walk helpers, which receive the same pose so that
 * their parts line up with those drawn here. Painting runs from back to front, and the order of
 * calls decides what is hidden.
 */
#include "HeroLooks.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Walker.h"

namespace artgen {
namespace {

enum class Head { Hair, Helm, GreatHelm, HornedHelm, CrestHelm, Hood, Hat, Cowl };
enum class Weapon { Sword, Axe, Daggers, Bow, Trident, Staff, SkullStaff };

// The table in LookOf fills this by position, so a field added or moved here shifts the meaning of
// each row there.
struct Look {
  // Since 0 means no cape, a pure black cape cannot be expressed; a near-black such as 0x1e1e24
  // has to stand in. The crested helm also takes its crest colour from here, so a look with that
  // helm needs a cape colour.
  std::uint32_t armour, cloth, trim, hair, cape;  // cape 0: none
  Head head;
  Weapon weapon;
  // The robe does more than add a skirt: in DrawHero it also widens and darkens the sleeves,
  // recolours the belt and removes the shoulder guards.
  bool shield, robe;
  // Also lights the eyes under a Cowl, where HeadGear does not test for 0, so a look with a Cowl
  // needs a glow.
  std::uint32_t glow;  // the staff's light; 0: none
};

// By skin id: 1 wayfarer, 2 knight, 3 warrior, 4 rogue, 5 archer, 6 fire mage, 7 necromancer,
// 8 frost mage, 9 pilgrim, 10 gladiator, 11 fire acolyte, 12 grave warden.
Look LookOf(int id) {
  // Rows are in id order starting at 1. Inserting one in the middle changes the look of the ids
  // after it, and the 12 in the return below must follow the number of rows.
  static const Look looks[] = {
      {0x8a7a5a, 0x5a3e26, 0xd6a83a, 0x5a3418, 0, Head::Hair, Weapon::Sword, true, false, 0},
      {0xc0c8d2, 0x2a4a8a, 0xd9a63a, 0x3a2a1a, 0x2a4a9a, Head::GreatHelm, Weapon::Sword, true,
       false, 0},
      {0x8a3a2a, 0x4a2e1e, 0xc8c0b0, 0x8a3a18, 0x6a4a2a, Head::HornedHelm, Weapon::Axe, false,
       false, 0},
      {0x34323e, 0x1e1c24, 0x8a8a9a, 0x1a1a1a, 0x242230, Head::Hood, Weapon::Daggers, false, false,
       0},
      {0x4a6a34, 0x3a2a1a, 0xc8a040, 0x6a4a20, 0x2e4a24, Head::Hood, Weapon::Bow, false, false, 0},
      {0xa8301e, 0x6a1a12, 0xffb040, 0x5a2a10, 0, Head::Hat, Weapon::Staff, false, true, 0xff7a2a},
      {0x3a2248, 0x1e1226, 0x9ad0a0, 0x101010, 0x2a1838, Head::Cowl, Weapon::SkullStaff, false,
       true, 0x7aff9a},
      {0x3a6aa8, 0x1a3a6a, 0xe0f4ff, 0xd8e0e8, 0, Head::Hat, Weapon::Staff, false, true, 0x7ad0ff},
      {0x7a7670, 0x4a4640, 0xb8a888, 0x8a8a8a, 0x5a5650, Head::Hood, Weapon::Staff, false, true, 0},
      {0xc89a5a, 0x8a5a2a, 0xd9a63a, 0x2a1a10, 0x9a2a1a, Head::CrestHelm, Weapon::Trident, true,
       false, 0},
      {0xc85a1e, 0x7a2a12, 0xffd070, 0x3a1a0a, 0x8a3a14, Head::Hood, Weapon::Staff, false, true,
       0xffa040},
      {0x4a4a52, 0x2a2a30, 0x9ad0a0, 0x1a1a1a, 0x1e1e24, Head::HornedHelm, Weapon::SkullStaff, true,
       false, 0x7aff9a},
  };
  // Ids of 0 or less get the first look, and ids above 12 wrap around: 13 gives (13 - 1) % 12 = 0,
  // the first look again.
  return looks[(std::max(id, 1) - 1) % 12];
}

// A fresh generator seeded with the id makes the tone repeatable, so figure, portrait and walking
// frames agree. The range stops at 0.55, a little past halfway to the darker tone.
Col SkinTone(int id) {
  Rng rng(static_cast<std::uint32_t>(id));
  return Mix(Hex(0xe6b890), Hex(0x8a5a3a), rng.Range(0, 0.55f));
}

// Headgear over a head of radius r at (hx, hy); from the back (`back`) no face shows.
void HeadGear(Canvas& c, const Look& l, float hx, float hy, float r, bool back = false) {
  // Sizes below are multiples of r, which lets one drawing serve r = 18 design units in battle, 24
  // pixels in the portrait and 7.5 in a walking frame.
  const Col armour = Hex(l.armour), cloth = Hex(l.cloth), trim = Hex(l.trim);
  switch (l.head) {
    case Head::Hair:
      c.Shape(
          [=](float x, float y) {
            // Both keeps what lies inside the disc and above the line, as y grows downwards. For r
            // = 24 and hy = 62 the hair is the part of the disc above y = 57.2, which leaves the
            // face free.
            return Both(SdCircle(x, y, hx, hy - r * 0.1f, r * 1.05f), y - (hy - r * 0.2f));
          },
          Hex(l.hair), 2);
      break;
    case Head::Helm:
    case Head::HornedHelm:
    case Head::CrestHelm: {
      // Horns and crest are painted before the dome so that the metal covers their roots. The
      // three helms then share the dome, the brim and the nose guard.
      if (l.head == Head::HornedHelm)
        c.Shape(
            [=](float x, float y) {
              return Union(SdTriangle(x, y, hx - r * 0.8f, hy - r * 0.4f, hx - r * 0.5f,
                                      hy - r * 0.8f, hx - r * 1.6f, hy - r * 1.7f),
                           SdTriangle(x, y, hx + r * 0.8f, hy - r * 0.4f, hx + r * 0.5f,
                                      hy - r * 0.8f, hx + r * 1.6f, hy - r * 1.7f));
            },
            Hex(0xe8dcc0), 2);
      if (l.head == Head::CrestHelm)
        c.Shape(
            [=](float x, float y) {
              // Only the part of the ellipse above hy - 0.9r is kept, so the crest rises from the
              // dome and does not reach down over the face.
              return Both(SdEllipse(x, y, hx, hy - r * 1.1f, r * 1.1f, r * 0.55f),
                          y - (hy - r * 0.9f));
            },
            Hex(l.cape), 2);
      c.Shape(
          [=](float x, float y) {
            return Both(SdCircle(x, y, hx, hy, r * 1.12f), y - (hy + r * 0.05f));
          },
          armour, 2, 0, 0.7f);
      c.Shape([=](float x, float y) { return SdBox(x, y, hx, hy, r * 1.14f, r * 0.12f, 1); }, trim,
              1.5f);
      c.Shape(
          [=](float x, float y) { return SdBox(x, y, hx, hy + r * 0.35f, r * 0.12f, r * 0.4f); },
          armour, 1.5f);
      break;
    }
    case Head::GreatHelm:
      c.Shape([=](float x, float y) { return SdBox(x, y, hx, hy, r * 1.05f, r * 1.2f, r * 0.45f); },
              armour, 2, 0, 0.8f);
      // From behind, the plain shell is enough; the eye slit and the upright bar belong to the
      // front.
      if (back) break;
      c.Flat([=](float x, float y) { return SdBox(x, y, hx, hy - r * 0.05f, r * 0.8f, r * 0.1f); },
             Hex(0x0c0a10));
      c.Flat([=](float x, float y) { return SdBox(x, y, hx, hy + r * 0.5f, r * 0.08f, r * 0.45f); },
             trim);
      break;
    case Head::Hood:
    case Head::Cowl:
      c.Shape(
          [=](float x, float y) {
            // The ellipse cut out of the cloth is the face opening, through which earlier paint
            // shows. Seen from behind, that is the cloth-coloured disc WalkFrame lays down first.
            return Cut(
                Union(SdCircle(x, y, hx, hy - r * 0.1f, r * 1.3f),
                      SdTriangle(x, y, hx - r * 1.3f, hy, hx + r * 1.3f, hy, hx, hy - r * 2.1f)),
                SdEllipse(x, y, hx, hy + r * 0.25f, r * 0.75f, r * 0.85f));
          },
          cloth, 2);
      if (l.head == Head::Cowl && !back) {
        // The dark ellipse is slightly larger than the opening, 0.78r against 0.75r, so no rim of
        // skin is left around it. It has to come before the two eye glows.
        c.Flat([=](float x,
                   float y) { return SdEllipse(x, y, hx, hy + r * 0.25f, r * 0.78f, r * 0.88f); },
               Hex(0x0a0810), 0.92f);
        c.Glow(hx - r * 0.32f, hy + r * 0.15f, r * 0.35f, Hex(l.glow), 1.f);
        c.Glow(hx + r * 0.32f, hy + r * 0.15f, r * 0.35f, Hex(l.glow), 1.f);
      }
      break;
    case Head::Hat:
      c.Shape(
          [=](float x, float y) {
            // The cone's tip leans 0.5r to one side and rises 2.6r. In the portrait that is 62 -
            // 62.4, right at the top edge of the picture, so a taller hat would be cropped there.
            return Union(SdEllipse(x, y, hx, hy - r * 0.55f, r * 1.7f, r * 0.32f),
                         SdTriangle(x, y, hx - r * 0.9f, hy - r * 0.6f, hx + r * 0.9f,
                                    hy - r * 0.6f, hx + r * 0.5f, hy - r * 2.6f));
          },
          cloth, 2, 0, 0.5f);
      c.Shape(
          [=](float x, float y) { return SdBox(x, y, hx, hy - r * 0.78f, r * 0.86f, r * 0.14f); },
          trim, 1.5f);
      break;
  }
}

// Places the weapon by fixed design coordinates that match the hands in DrawHero, at (44, 150) and
// (119, 148). Moving a hand there means moving the grips here. Y carries the caller's bob, so the
// weapon lifts with the body.
void Weapons(Canvas& c, const Look& l, float s, const std::function<float(float)>& Y) {
  const Col steel = Hex(0xc8d0d8), wood = Hex(0x7a4f2a), trim = Hex(l.trim);
  switch (l.weapon) {
    case Weapon::Sword:
      c.Shape(
          [&](float x, float y) { return SdCapsule(x, y, 120 * s, Y(150), 134 * s, Y(66), 4 * s); },
          steel, 2, 0, 0.8f);
      c.Shape([&](float x, float y) { return SdBox(x, y, 119 * s, Y(150), 11 * s, 3 * s, 1 * s); },
              trim, 1.5f);
      break;
    case Weapon::Axe:
      c.Shape([&](float x,
                  float y) { return SdCapsule(x, y, 118 * s, Y(172), 130 * s, Y(56), 3.5f * s); },
              wood, 2);
      c.Shape(
          [&](float x, float y) {
            // The second disc bites the outer side away: on the row of the centre, the blade runs
            // from x = 118 to 142, where the bite starts.
            return Cut(SdCircle(x, y, 140 * s, Y(74), 22 * s),
                       SdCircle(x, y, 158 * s, Y(74), 16 * s));
          },
          steel, 2, 0, 0.8f);
      break;
    case Weapon::Daggers:
      // One dagger per hand. Both lean the same way, the tip lying 8 units to the right of the
      // grip.
      for (float hx : {118.f, 44.f})
        c.Shape(
            [&](float x, float y) {
              return SdTriangle(x, y, (hx - 3) * s, Y(146), (hx + 3) * s, Y(146), (hx + 8) * s,
                                Y(112));
            },
            steel, 1.5f, 0, 0.8f);
      break;
    case Weapon::Bow:
      c.Shape(
          [&](float x, float y) {
            // Two offset discs leave a crescent for the bow. At the grip it runs from x = 4 to 12,
            // 8 units thick, and it thins towards the ends.
            return Cut(SdCircle(x, y, 56 * s, Y(128), 52 * s),
                       SdCircle(x, y, 62 * s, Y(128), 50 * s));
          },
          wood, 2);
      c.Flat([&](float x,
                 float y) { return SdCapsule(x, y, 42 * s, Y(80), 42 * s, Y(176), 0.8f * s); },
             Hex(0xe8e0d0));
      c.Shape([&](float x, float y) { return SdBox(x, y, 104 * s, Y(96), 6 * s, 22 * s, 2 * s); },
              Hex(0x5a3a20), 1.5f);  // the quiver's arrows peek over the shoulder
      for (int k = 0; k < 3; ++k)
        c.Flat(
            [&](float x, float y) {
              return SdTriangle(x, y, (99 + k * 5) * s, Y(74), (103 + k * 5) * s, Y(74),
                                (101 + k * 5) * s, Y(66));
            },
            Hex(0xe0e0e0));
      break;
    case Weapon::Trident:
      c.Shape([&](float x,
                  float y) { return SdCapsule(x, y, 124 * s, Y(216), 124 * s, Y(44), 3.5f * s); },
              wood, 2);
      c.Shape(
          [&](float x, float y) {
            // The crossbar carries three prongs; the middle one ends at 16 and the outer ones at
            // 22, so it stands 6 units higher.
            return Union(
                SdCapsule(x, y, 112 * s, Y(50), 136 * s, Y(50), 3 * s),
                Union(SdTriangle(x, y, 109 * s, Y(50), 115 * s, Y(50), 112 * s, Y(22)),
                      Union(SdTriangle(x, y, 121 * s, Y(50), 127 * s, Y(50), 124 * s, Y(16)),
                            SdTriangle(x, y, 133 * s, Y(50), 139 * s, Y(50), 136 * s, Y(22)))));
          },
          steel, 1.5f, 0, 0.8f);
      break;
    case Weapon::Staff:
    case Weapon::SkullStaff:
      c.Shape([&](float x,
                  float y) { return SdCapsule(x, y, 124 * s, Y(214), 124 * s, Y(44), 3.5f * s); },
              wood, 2);
      if (l.weapon == Weapon::SkullStaff) {
        c.Shape(
            [&](float x, float y) {
              return Union(SdCircle(x, y, 124 * s, Y(34), 11 * s),
                           SdBox(x, y, 124 * s, Y(46), 6 * s, 4 * s, 1.5f * s));
            },
            Hex(0xe8e2d0), 2);
        c.Flat(
            [&](float x, float y) {
              return Union(SdCircle(x, y, 120 * s, Y(34), 2.8f * s),
                           SdCircle(x, y, 128 * s, Y(34), 2.8f * s));
            },
            Hex(0x102010));
      } else {
        // A lit staff gets an orb in its glow colour, mixed 0.4 towards white; an unlit one, such
        // as the pilgrim's, uses the trim.
        c.Shape([&](float x, float y) { return SdCircle(x, y, 124 * s, Y(38), 8 * s); },
                l.glow ? Mix(Hex(l.glow), Hex(0xffffff), 0.4f) : trim, 1.5f, 0, 0.9f);
      }
      // Added after the head of the staff so that the light falls over it, for skull and orb
      // alike.
      if (l.glow) c.Glow(124 * s, Y(36), 22 * s, Hex(l.glow), 0.9f);
      break;
  }
}

}  // namespace

void DrawHero(Canvas& c, int id, float bob) {
  const Look l = LookOf(id);
  // The scale comes from the width alone, so the canvas should keep the 160 by 240 proportions or
  // the feet will not sit near the bottom.
  const float s = c.width() / 160.f;
  const float oy = -bob * s;
  // Held as a std::function because Weapons takes it as a parameter. It captures the scale and
  // offset by value.
  const std::function<float(float)> Y = [=](float y) {
    return y * s + oy;
  };
  const Col armour = Hex(l.armour), cloth = Hex(l.cloth), trim = Hex(l.trim), skin = SkinTone(id);
  // The cape hangs behind everything.
  if (l.cape)
    c.Shape([&](float x, float y) { return SdBox(x, y, 80 * s, Y(150), 34 * s, 62 * s, 8 * s); },
            Hex(l.cape), 2.5f, 4 * s);
  // Legs and boots, or a robe to the ankles.
  c.Shape(
      [&](float x, float y) {
        return Union(SdCapsule(x, y, 66 * s, Y(150), 62 * s, Y(220), 9 * s),
                     SdCapsule(x, y, 94 * s, Y(150), 98 * s, Y(220), 9 * s));
      },
      cloth, 2.5f, 5 * s);
  // The robe comes after the boots and ends at 222, while the boots reach down to 231, so their
  // toes still show beneath it.
  c.Shape(
      [&](float x, float y) {
        return Union(SdBox(x, y, 62 * s, Y(224), 12 * s, 7 * s, 3 * s),
                     SdBox(x, y, 98 * s, Y(224), 12 * s, 7 * s, 3 * s));
      },
      Hex(0x3a2a1a), 2);
  if (l.robe)
    c.Shape(
        [&](float x, float y) {
          // The box from 206 to 222 squares off the lower corners of the triangle, giving the robe
          // a straight hem.
          return Union(SdTriangle(x, y, 80 * s, Y(96), 38 * s, Y(222), 122 * s, Y(222)),
                       SdBox(x, y, 80 * s, Y(214), 42 * s, 8 * s, 3 * s));
        },
        armour, 2.5f, 5 * s, 0.4f);
  // Torso with its belt; plate and leather get shoulder guards.
  c.Shape([&](float x, float y) { return SdBox(x, y, 80 * s, Y(120), 26 * s, 38 * s, 10 * s); },
          armour, 2.5f, 5 * s, 0.5f);
  // A strip of trim down the front, painted before the belt so that the belt crosses it.
  if (l.robe)
    c.Flat([&](float x, float y) { return SdBox(x, y, 80 * s, Y(150), 4 * s, 62 * s); }, trim,
           0.8f);
  c.Shape([&](float x, float y) { return SdBox(x, y, 80 * s, Y(152), 27 * s, 5 * s, 2 * s); },
          l.robe ? trim : Hex(0x4a2e1a), 2);
  c.Shape([&](float x, float y) { return SdBox(x, y, 80 * s, Y(152), 5 * s, 5 * s, 1 * s); }, trim,
          1.5f);
  const Col sleeve = l.robe ? Scale(armour, 0.85f) : armour;
  // The arms come after the torso to lie over its sides, and the hands after the arms to cover the
  // sleeve ends. A robe's sleeve has a radius of 9.5 against 7.5.
  c.Shape(
      [&](float x, float y) {
        return SdCapsule(x, y, 54 * s, Y(92), 44 * s, Y(148), (l.robe ? 9.5f : 7.5f) * s);
      },
      sleeve, 2.5f);
  c.Shape(
      [&](float x, float y) {
        return SdCapsule(x, y, 106 * s, Y(92), 118 * s, Y(144), (l.robe ? 9.5f : 7.5f) * s);
      },
      sleeve, 2.5f);
  c.Shape(
      [&](float x, float y) {
        return Union(SdCircle(x, y, 44 * s, Y(150), 5.5f * s),
                     SdCircle(x, y, 119 * s, Y(148), 5.5f * s));
      },
      skin, 2);
  // Leaves out robed heroes and those in a Hood, which spares the rogue and the archer. The guards
  // follow the arms because they sit over the tops at y = 92.
  if (!l.robe && l.head != Head::Hood)
    c.Shape(
        [&](float x, float y) {
          return Union(SdCircle(x, y, 55 * s, Y(90), 11 * s),
                       SdCircle(x, y, 105 * s, Y(90), 11 * s));
        },
        Scale(armour, 1.1f), 2, 0, 0.7f);
  // The head, the face and the headgear.
  c.Shape([&](float x, float y) { return SdEllipse(x, y, 80 * s, Y(62), 17 * s, 20 * s); }, skin,
          2.5f, 4 * s);
  // The eyes are drawn for every look and must come before the headgear, which covers them again
  // for a great helm or a Cowl.
  c.Flat(
      [&](float x, float y) {
        return Union(SdCircle(x, y, 74 * s, Y(64), 2 * s), SdCircle(x, y, 86 * s, Y(64), 2 * s));
      },
      Hex(0x1a1010));
  HeadGear(c, l, 80 * s, Y(60), 18 * s);
  Weapons(c, l, s, Y);
  // The shield is last, so it lies over the left arm and anything the weapon put there.
  if (l.shield) {
    // The helm decides the outline: of the looks with a shield, the knight and the grave warden
    // get the pointed one, the wayfarer and the gladiator the round one.
    const bool heater = l.head == Head::GreatHelm || l.head == Head::HornedHelm;
    if (heater)
      c.Shape(
          [&](float x, float y) {
            // The box ends at 130 and the triangle starts at 128; the overlap of 2 avoids a gap
            // between the two halves.
            return Union(SdBox(x, y, 40 * s, Y(118), 17 * s, 12 * s, 3 * s),
                         SdTriangle(x, y, 23 * s, Y(128), 57 * s, Y(128), 40 * s, Y(162)));
          },
          Hex(l.cape ? l.cape : l.cloth), 2.5f, 4 * s, 0.5f);
    else
      c.Shape([&](float x, float y) { return SdCircle(x, y, 42 * s, Y(130), 22 * s); },
              Hex(0x7a4a26), 2.5f, 4 * s);
    c.Shape([&](float x, float y) { return SdCircle(x, y, 41 * s, Y(128), 5.5f * s); }, trim, 2, 0,
            0.8f);
  }
}

Canvas HeroPortrait(int id) {
  const Look l = LookOf(id);
  Canvas c(128, 128);
  const Col bg = Mix(Hex(0x1d2a3a), Hex(l.cloth), 0.35f);
  // The backdrop is brightest at (64, 50), behind the face, and fades to the plain colour 80
  // pixels away. The corners lie farther out than that, so the clamp holds them at the plain
  // colour.
  c.Fill([&](float x, float y) {
    return Mix(Scale(bg, 1.7f), bg, std::clamp(std::hypot(x - 64, y - 50) / 80, 0.f, 1.f));
  });
  if (l.glow) c.Glow(64, 58, 56, Hex(l.glow), 0.35f);
  const Col skin = SkinTone(id);
  // Shoulders, collar, neck, head: each covers the joint of the one before it. Coordinates here
  // are plain pixels, as the portrait has one size.
  c.Shape([&](float x, float y) { return SdEllipse(x, y, 64, 124, 52, 34); }, Hex(l.armour), 2, 4,
          0.5f);
  c.Shape([&](float x, float y) { return SdBox(x, y, 64, 100, 30, 3, 1); }, Hex(l.trim), 1.5f);
  c.Shape([](float x, float y) { return SdCapsule(x, y, 64, 88, 64, 98, 9); }, Scale(skin, 0.9f),
          2);
  c.Shape([&](float x, float y) { return SdEllipse(x, y, 64, 64, 23, 28); }, skin, 2, 4);
  c.Flat([](float x,
            float y) { return Union(SdCircle(x, y, 55, 66, 2.6f), SdCircle(x, y, 73, 66, 2.6f)); },
         Hex(0x1a1010));
  c.Flat([](float x, float y) { return SdBox(x, y, 64, 80, 6, 1.2f, 1); }, Hex(0x6a3a2a), 0.8f);
  HeadGear(c, l, 64, 62, 24);
  // Taking the absolute distance to the box outline and subtracting 3 leaves a band 6 pixels wide,
  // from x = 0 to 6 on the left. It is painted last to cover whatever reaches the border, such as
  // a hat's tip.
  c.Flat([](float x, float y) { return std::abs(SdBox(x, y, 64, 64, 61, 61, 10)) - 3; },
         Hex(0xd6b060));
  return c;
}

Canvas WalkFrame(int id, int dir, int frame) {
  const Look l = LookOf(id);
  Canvas c(48, 64);
  const WalkPose pose(dir, frame);
  // The pose's bob is added to heights here, while DrawHero subtracts its own, so the two have
  // opposite signs.
  const float bob = pose.bob, facing = pose.facing;
  const bool side = pose.side;
  const Col skin = SkinTone(id), body = Hex(l.armour);
  WalkLegs(c, pose, Hex(l.cloth));
  // The cape is left out when the hero walks towards the viewer. From the side it is narrower and
  // shifted 4 pixels against the facing, so it trails.
  if (l.cape && (dir == 1 || side))
    c.Shape(
        [&](float x, float y) {
          return SdBox(x, y, 24 - (side ? facing * 4 : 0), 36 + bob, side ? 7 : 11, 14, 3);
        },
        Hex(l.cape), 1.5f);
  // The top of the robe follows the bob while the hem stays at 55, so the cloth stretches a little
  // with each step instead of leaving the ground.
  if (l.robe)
    c.Shape([&](float x, float y) { return SdTriangle(x, y, 24, 24 + bob, 12, 55, 36, 55); }, body,
            1.5f);
  WalkBody(c, pose, body, Hex(l.trim));
  // The weapon carried upright in the hand (staves, spears, bows) or on the back.
  const bool longArm = l.weapon == Weapon::Staff || l.weapon == Weapon::SkullStaff ||
                       l.weapon == Weapon::Trident || l.weapon == Weapon::Bow;
  // Seen from behind, the carried pole is left out. From the side it stands 9 pixels ahead of the
  // centre, otherwise at x = 37.
  if (longArm && dir != 1) {
    const float wx = side ? 24 + facing * 9 : 37;
    c.Shape([&](float x, float y) { return SdCapsule(x, y, wx, 12 + bob, wx, 50 + bob, 1.3f); },
            Hex(0x7a4f2a), 1.f);
    if (l.glow) c.Glow(wx, 11 + bob, 5, Hex(l.glow), 1.f);
  }
  const float hx = 24 + (side ? facing * 1.5f : 0), hy = 15 + bob;
  WalkHead(c, pose, skin);
  WalkEyes(c, pose);
  if (dir == 1) {  // the back of the head: hair, the hood's cloth or the helmet's metal
    const bool hooded = l.head == Head::Hood || l.head == Head::Cowl;
    const bool helmed = l.head != Head::Hair && l.head != Head::Hat && !hooded;
    // This disc hides the face side of the head and gives the hood's opening something to show.
    // Under a hat it is hair, visible below the brim.
    c.Flat([&](float x, float y) { return SdCircle(x, y, 24, 14.5f + bob, 8.3f); },
           Hex(hooded   ? l.cloth
               : helmed ? l.armour
                        : l.hair));
  }
  // Bare hair from behind is already complete with the disc above, so the fringe is skipped.
  if (dir != 1 || l.head != Head::Hair) HeadGear(c, l, hx, hy, 7.5f, dir == 1);
  // Short weapons are a plain grey stroke, hidden from the front. From behind it slants from x =
  // 30 to 36; from the side it runs from 4 to 12 pixels behind the centre.
  if (!longArm && dir != 0)
    c.Shape(
        [&](float x, float y) {
          return SdCapsule(x, y, 24 - (side ? facing * 4 : -6), 24 + bob,
                           24 - (side ? facing * 12 : -12), 44 + bob, 1.4f);
        },
        Hex(0xc8ccd4), 1.f);
  return c;
}

}  // namespace artgen
