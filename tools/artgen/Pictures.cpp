/*
 * Paints the icons for items, consumables and skills, the portraits, the battle backgrounds and
 * the effect sprites, returning each as a finished canvas. ItemIcon lays down a slot and then
 * hands over to Weapon or Armour, which choose a drawing by the item's kind or type. Background
 * builds three ridges from far to near and stands castles, stalls and firs on them. Random
 * variation comes from generators seeded with the id and from hashes, so the same input repeats
 * the same choices. Where a generator is shared, the order of draws is part of the result: one
 * more draw changes whatever is drawn after it.
 */
#include "Pictures.h"

#include "HeroLooks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace artgen {

namespace {

constexpr float kPi = 3.14159265f;

Col Steel() {
  return Hex(0xb8c2cc);
}
Col Gold() {
  return Hex(0xd9a63a);
}
Col Wood() {
  return Hex(0x7a4f2a);
}
Col Leather() {
  return Hex(0x8a5a34);
}

// The names are compared exactly, and one that is not listed is treated as steel.
Col Material(const std::string& kind) {
  if (kind == "HEAVY") return Steel();
  if (kind == "MEDIUM") return Leather();
  if (kind == "LIGHT") return Hex(0x9b8a62);
  if (kind == "ROBE") return Hex(0x5b3c8c);
  return Steel();
}

// Rotates (x, y) about the centre of the picture by `a` radians.
struct Rot {
  float cx, cy, ca, sa;
  Rot(float cx_, float cy_, float a) : cx(cx_), cy(cy_), ca(std::cos(a)), sa(std::sin(a)) {}
  void operator()(float& x, float& y) const {
    const float dx = x - cx, dy = y - cy;
    x = cx + dx * ca - dy * sa;
    y = cy + dx * sa + dy * ca;
  }
};

// The glow spreads to 3.2r and has to come first, under the stone. The white spot sits up and to
// the left, on the same side for each gem, as gems are not drawn through the weapon's rotation.
void Gem(Canvas& c, float x, float y, float r, Col colour) {
  c.Glow(x, y, r * 3.2f, colour, 0.55f);
  c.Shape([=](float px, float py) { return SdCircle(px, py, x, y, r); }, colour, 1.5f, 0, 0.8f);
  c.Flat(
      [=](float px, float py) { return SdCircle(px, py, x - r * 0.35f, y - r * 0.35f, r * 0.3f); },
      {1, 1, 1}, 0.8f);
}

void Weapon(Canvas& c, const ItemLook& it, Col q, Rng& rng) {
  const float s = c.width() / 96.f;
  // Weapons are described upright and the sample point is turned by -45 degrees, which turns the
  // picture by +45: a sword's tip ends up at the upper right.
  const Rot rot(48 * s, 48 * s, -kPi / 4);
  // Wraps an upright shape so that it is sampled at the turned point. Rotation and shape are
  // captured by value, so the wrapper does not depend on locals that may be gone.
  auto rotated = [&](auto sdf) {
    return [=](float x, float y) {
      rot(x, y);
      return sdf(x, y);
    };
  };
  const Col blade = Mix(Steel(), q, 0.18f);
  if (it.kind == "SWORD" || it.kind == "KNIFE") {
    // The blade runs from here down to 62, with a point 9 units above. For a sword the box is
    // centred on 37 with half height 25; for a knife on 48 with half height 14.
    const float top = it.kind == "KNIFE" ? 34 * s : 12 * s;
    c.Shape(rotated([=](float x, float y) {
              return Union(SdBox(x, y, 48 * s, (top + 62 * s) / 2, 5 * s, (62 * s - top) / 2, 1),
                           SdTriangle(x, y, 43 * s, top, 53 * s, top, 48 * s, top - 9 * s));
            }),
            blade, 2, 4 * s, 0.7f);
    c.Flat(rotated([=](float x, float y) {
             return SdBox(x, y, 48 * s, (top + 60 * s) / 2, 0.8f * s, (58 * s - top) / 2);
           }),
           {1, 1, 1}, 0.35f);
    c.Shape(rotated([=](float x, float y) {
              return SdBox(x, y, 48 * s, 64 * s, 15 * s, 3 * s, 2 * s);
            }),
            Gold(), 2);
    c.Shape(rotated([=](float x, float y) {
              return SdBox(x, y, 48 * s, 74 * s, 3.5f * s, 8 * s, 2 * s);
            }),
            Leather(), 2);
    // Gem takes plain canvas coordinates, so its centre must be turned the opposite way to the
    // sample points. The pommel at (48, 85) moves to about (21.8, 74.2), the lower left end of the
    // hilt.
    const Rot back(48 * s, 48 * s, kPi / 4);
    float px = 48 * s, py = 85 * s;
    back(px, py);
    Gem(c, px, py, 4.5f * s, q);
  } else if (it.kind == "AXE") {
    c.Shape(rotated([=](float x, float y) {
              return SdBox(x, y, 48 * s, 52 * s, 3.5f * s, 36 * s, 2 * s);
            }),
            Wood(), 2, 4 * s);
    c.Shape(rotated([=](float x, float y) {
              // The smaller disc bites into the right side and leaves the blade from x = 40 to 64
              // on its middle row. The collar painted next covers the place where blade and haft
              // meet.
              return Cut(SdCircle(x, y, 58 * s, 28 * s, 18 * s),
                         SdCircle(x, y, 78 * s, 28 * s, 14 * s));
            }),
            blade, 2, 4 * s, 0.7f);
    c.Shape(
        rotated([=](float x, float y) { return SdBox(x, y, 48 * s, 28 * s, 6 * s, 9 * s, 2 * s); }),
        Scale(Steel(), 0.7f), 2);
  } else if (it.kind == "HUMMER") {
    // The two-handed head is 44 by 26 units against 32 by 20, and the gold band grows with it so
    // that it still sticks out by one unit above and below.
    const bool two = it.itemType == "TWO_HAND";
    c.Shape(rotated([=](float x, float y) {
              return SdBox(x, y, 48 * s, 54 * s, 3.5f * s, 34 * s, 2 * s);
            }),
            Wood(), 2, 4 * s);
    c.Shape(rotated([=](float x, float y) {
              return SdBox(x, y, 48 * s, 24 * s, (two ? 22 : 16) * s, (two ? 13 : 10) * s, 3 * s);
            }),
            Mix(Steel(), q, 0.15f), 2, 4 * s, 0.6f);
    c.Shape(rotated([=](float x, float y) {
              return SdBox(x, y, 48 * s, 24 * s, 4 * s, (two ? 14 : 11) * s, 1 * s);
            }),
            Gold(), 1.5f);
  } else if (it.kind == "STAFF") {
    c.Shape(rotated([=](float x, float y) {
              return SdCapsule(x, y, 48 * s, 24 * s, 48 * s, 86 * s, 3.5f * s);
            }),
            Wood(), 2, 4 * s);
    c.Shape(rotated([=](float x, float y) {
              return Cut(SdCircle(x, y, 48 * s, 18 * s, 11 * s),
                         SdCircle(x, y, 48 * s, 18 * s, 7 * s));
            }),
            Gold(), 2);
    const Rot back(48 * s, 48 * s, kPi / 4);
    // The gem fills the ring on top of the staff: (48, 18) turns to about (69.2, 26.8), where the
    // rotated ring lies.
    float gx = 48 * s, gy = 18 * s;
    back(gx, gy);
    Gem(c, gx, gy, 6.5f * s, q);
  } else if (it.kind == "BOW" || it.kind == "CROSSBOW") {
    // Neither of the two goes through the rotation: a bow shoots to the right and a crossbow
    // upwards, which is why the shapes below choose between two sets of coordinates.
    const bool cross = it.kind == "CROSSBOW";
    if (cross) {
      c.Shape([=](float x, float y) { return SdBox(x, y, 48 * s, 52 * s, 5 * s, 32 * s, 2 * s); },
              Wood(), 2, 4 * s);
    }
    c.Shape(
        [=](float x, float y) {
          // The absolute distance makes a band 7 units thick around the circle. Both then keeps an
          // arc of it: above y = 40 for the crossbow, right of x = 34 for the bow.
          const float ring = std::abs(SdCircle(x, y, (cross ? 48 : 30) * s, (cross ? 58 : 48) * s,
                                               (cross ? 30 : 34) * s)) -
                             3.5f * s;
          return cross ? Both(ring, y - 40 * s) : Both(ring, 34 * s - x);
        },
        Wood(), 2, 4 * s);
    c.Flat(
        [=](float x, float y) {
          return cross ? SdBox(x, y, 48 * s, 31 * s, 26 * s, 0.7f * s)
                       : SdBox(x, y, 42 * s, 48 * s, 0.7f * s, 30 * s);
        },
        Hex(0xe8e0c8));
    c.Shape(
        [=](float x, float y) {
          return cross ? SdCapsule(x, y, 48 * s, 28 * s, 48 * s, 66 * s, 1.5f * s)
                       : SdCapsule(x, y, 14 * s, 48 * s, 78 * s, 48 * s, 1.5f * s);
        },
        Hex(0xc9b48a), 1);
    if (cross)
      c.Shape(
          [=](float x, float y) {
            return SdTriangle(x, y, 43 * s, 28 * s, 53 * s, 28 * s, 48 * s, 18 * s);
          },
          Steel(), 1.5f);
    else
      c.Shape(
          [=](float x, float y) {
            return SdTriangle(x, y, 78 * s, 43 * s, 78 * s, 53 * s, 88 * s, 48 * s);
          },
          Steel(), 1.5f);
    Gem(c, (cross ? 48 : 30) * s, (cross ? 72 : 48) * s, 3.5f * s, q);
  } else if (it.kind == "SHIELD") {
    // The quality colour enters at 0.35 to 0.55, with the exact share drawn from the item's own
    // seed, so two shields of one quality can differ slightly.
    const Col face = Mix(Hex(0x7a2a22), q, 0.35f + rng.Range(0, 0.2f));
    auto heater = [=](float x, float y) {
      return Both(SdBox(x, y, 48 * s, 40 * s, 28 * s, 26 * s, 6 * s),
                  SdCircle(x, y, 48 * s, 18 * s, 66 * s));
    };
    c.Shape(
        [=](float x, float y) {
          return Union(heater(x, y),
                       SdTriangle(x, y, 20 * s, 55 * s, 76 * s, 55 * s, 48 * s, 86 * s));
        },
        Steel(), 2, 4 * s);
    // The painted face is 6 units smaller on each side than the steel beneath, 22 by 20 against 28
    // by 26, and the difference is what shows as the rim.
    c.Shape(
        [=](float x, float y) {
          return Union(SdBox(x, y, 48 * s, 40 * s, 22 * s, 20 * s, 5 * s),
                       SdTriangle(x, y, 26 * s, 56 * s, 70 * s, 56 * s, 48 * s, 79 * s));
        },
        face, 1.5f);
    c.Shape([=](float x, float y) { return SdCircle(x, y, 48 * s, 46 * s, 8 * s); }, Gold(), 2, 0,
            0.8f);
    Gem(c, 48 * s, 46 * s, 3.5f * s, q);
  }
}

// Chooses the drawing by itemType, while the kind sets material, trim and a few details. A type
// without a branch of its own is drawn as a ring.
void Armour(Canvas& c, const ItemLook& it, Col q, Rng& rng) {
  const float s = c.width() / 96.f;
  // Quality tints the material by 0.15 to 0.25 only, so leather still reads as leather; the gem
  // shows the quality in full.
  const Col m = Mix(Material(it.kind), q, 0.15f + rng.Range(0, 0.1f));
  const Col trim = it.kind == "HEAVY" ? Gold() : Mix(Hex(0xd8c8a0), q, 0.3f);
  const std::string& t = it.itemType;
  if (t == "HELMET") {
    // The dome is the part of the disc above y = 66. The band that follows spans 60 to 68 and
    // covers the cut edge.
    c.Shape(
        [=](float x, float y) { return Both(SdCircle(x, y, 48 * s, 52 * s, 28 * s), y - 66 * s); },
        m, 2, 4 * s);
    c.Shape([=](float x, float y) { return SdBox(x, y, 48 * s, 64 * s, 30 * s, 4 * s, 2 * s); },
            trim, 2);
    if (it.kind == "HEAVY" || it.kind == "MEDIUM")
      c.Flat([=](float x, float y) { return SdBox(x, y, 48 * s, 50 * s, 16 * s, 2.5f * s); },
             Hex(0x100c0a));
    // The cloth cone is painted after the dome and the band but before the gem, so the gem stays
    // visible on it.
    if (it.kind == "ROBE")
      c.Shape(
          [=](float x, float y) {
            return SdTriangle(x, y, 22 * s, 48 * s, 74 * s, 48 * s, 60 * s, 6 * s);
          },
          m, 2);
    Gem(c, 48 * s, 30 * s, 4 * s, q);
  } else if (t == "CHEST") {
    c.Shape(
        [=](float x, float y) {
          return Union(SdBox(x, y, 48 * s, 52 * s, 20 * s, 28 * s, 6 * s),
                       SdBox(x, y, 48 * s, 30 * s, 32 * s, 9 * s, 6 * s));
        },
        m, 2, 4 * s);
    // The neck opening is not cut out but painted dark over the chest, so it has to follow the
    // chest shape.
    c.Flat(
        [=](float x, float y) {
          return SdTriangle(x, y, 38 * s, 21 * s, 58 * s, 21 * s, 48 * s, 36 * s);
        },
        Hex(0x15100c));
    c.Shape([=](float x, float y) { return SdBox(x, y, 48 * s, 62 * s, 20 * s, 3 * s, 1 * s); },
            trim, 1.5f);
    Gem(c, 48 * s, 46 * s, 4 * s, q);
  } else if (t == "GLOVES") {
    c.Shape(
        [=](float x, float y) {
          float d = SdBox(x, y, 48 * s, 56 * s, 16 * s, 18 * s, 6 * s);
          // The fingers fan out slightly: their roots stand at x = 38 to 59 in steps of 7 and
          // their tips at 37 to 59.5 in steps of 7.5.
          for (int i = 0; i < 4; ++i)
            d = Union(d, SdCapsule(x, y, (38 + i * 7) * s, 40 * s, (37 + i * 7.5f) * s, 22 * s,
                                   3.5f * s));
          return Union(d, SdCapsule(x, y, 32 * s, 56 * s, 22 * s, 42 * s, 4 * s));
        },
        m, 2, 4 * s);
    c.Shape([=](float x, float y) { return SdBox(x, y, 48 * s, 76 * s, 18 * s, 5 * s, 2 * s); },
            trim, 2);
  } else if (t == "BOOTS" || t == "FEET") {
    c.Shape(
        [=](float x, float y) {
          return Union(SdBox(x, y, 42 * s, 44 * s, 11 * s, 24 * s, 4 * s),
                       SdBox(x, y, 52 * s, 68 * s, 22 * s, 8 * s, 6 * s));
        },
        m, 2, 4 * s);
    c.Shape([=](float x, float y) { return SdBox(x, y, 42 * s, 24 * s, 13 * s, 4 * s, 2 * s); },
            trim, 2);
  } else if (t == "WEIST") {
    c.Shape([=](float x, float y) { return SdBox(x, y, 48 * s, 48 * s, 36 * s, 8 * s, 3 * s); }, m,
            2, 4 * s);
    c.Shape(
        [=](float x, float y) {
          return Cut(SdBox(x, y, 48 * s, 48 * s, 11 * s, 12 * s, 2 * s),
                     SdBox(x, y, 48 * s, 48 * s, 6 * s, 7 * s));
        },
        Gold(), 2, 0, 0.8f);
  } else if (t == "NECK") {
    // The chain is a thin band kept only below y = 26. It reaches down to about 56, so the pendant
    // starting at 54 overlaps it and seems to hang from it.
    c.Flat(
        [=](float x, float y) {
          return Both(std::abs(SdCircle(x, y, 48 * s, 30 * s, 26 * s)) - 1.8f * s, 26 * s - y);
        },
        Gold());
    c.Shape(
        [=](float x, float y) {
          return SdTriangle(x, y, 36 * s, 54 * s, 60 * s, 54 * s, 48 * s, 78 * s);
        },
        Gold(), 2);
    Gem(c, 48 * s, 60 * s, 6 * s, q);
  } else {  // rings
    // The band's middle line passes y = 36 at the top, so the gem centred on 34 sits on it and
    // covers that part.
    c.Shape([=](float x,
                float y) { return std::abs(SdCircle(x, y, 48 * s, 56 * s, 20 * s)) - 4.5f * s; },
            Gold(), 2, 4 * s, 0.8f);
    Gem(c, 48 * s, 34 * s, 8 * s, q);
  }
}

}  // namespace

Canvas ItemIcon(const ItemLook& item) {
  Canvas c(96, 96);
  const Col q = QualityColour(item.quality);
  Rng rng(static_cast<std::uint32_t>(item.id));
  // The slot comes first because the item is painted over it.
  IconSlot(c, q, 0.55f);
  // LEFT_HAND counts as a weapon because shields are drawn in Weapon. Its choice goes by kind, so
  // a kind it does not list leaves the slot empty.
  const bool weapon = item.itemType == "RIGHT_HAND" || item.itemType == "TWO_HAND" ||
                      (item.itemType == "LEFT_HAND");
  if (weapon)
    Weapon(c, item, q, rng);
  else
    Armour(c, item, q, rng);
  return c;
}

// KEY and PREMIUM have their own pictures, and any other type becomes the potion. The iconId
// matters only for the potion's liquid.
Canvas ConsumableIcon(int iconId, const std::string& type, const std::string& quality) {
  Canvas c(96, 96);
  const Col q = QualityColour(quality);
  IconSlot(c, q, 0.55f);
  if (type == "KEY") {
    c.Shape(
        [](float x, float y) {
          // Three parts make the key: a ring with a hole, a shaft from x = 34 to 78 that starts
          // inside the ring, and a bit hanging from the far end.
          return Union(Cut(SdCircle(x, y, 34, 34, 14), SdCircle(x, y, 34, 34, 6)),
                       Union(SdBox(x, y, 56, 56, 22, 4, 1), SdBox(x, y, 70, 64, 3, 7)));
        },
        Gold(), 2, 4, 0.8f);
  } else if (type == "PREMIUM") {
    c.Shape([](float x, float y) { return SdCircle(x, y, 48, 48, 28); }, Hex(0xb8322a), 2, 4);
    c.Shape(
        [](float x, float y) {
          // Starts as a very large distance, meaning far outside, so the first Union simply takes
          // the first arm.
          float d = 1e9f;
          for (int i = 0; i < 5; ++i) {
            // The first arm points straight up, as y grows downwards, and the other four follow at
            // steps of 72 degrees.
            const float a = -kPi / 2 + i * 2 * kPi / 5;
            d = Union(d, SdCapsule(x, y, 48, 48, 48 + 18 * std::cos(a), 48 + 18 * std::sin(a), 4));
          }
          return d;
        },
        Gold(), 1.5f, 0, 0.8f);
  } else {  // EXPERIENCE: a potion
    // Odd ids give the plain green liquid; even ones give violet mixed with the quality colour.
    const Col liquid = iconId % 2 ? Hex(0x3ccf8e) : Mix(Hex(0x9a3cff), q, 0.4f);
    c.Shape(
        [](float x, float y) {
          return Union(SdCircle(x, y, 48, 58, 22), SdBox(x, y, 48, 30, 7, 10, 2));
        },
        Hex(0xcfe6f0), 2, 4, 0.9f);
    // The liquid has radius 18 inside a flask of 22, and keeping only y above 50 gives it a level
    // surface, so 4 pixels of glass remain around it.
    c.Shape([](float x, float y) { return Both(SdCircle(x, y, 48, 58, 18), 50 - y); }, liquid, 0, 0,
            0.3f);
    c.Shape([](float x, float y) { return SdBox(x, y, 48, 18, 8, 4, 1); }, Wood(), 2);
    c.Glow(48, 64, 30, liquid, 0.35f);
  }
  return c;
}

namespace {

Col BranchColour(int branch) {
  static const std::uint32_t colours[] = {0x8a8a8a, 0x4f7fd0, 0xc24a2e, 0x5a8f3a, 0x3e9f5e,
                                          0xc89a2e, 0xff6a1e, 0x7d3fb0, 0x5fd0ff};
  // The clamp keeps the index within the nine colours: a negative branch gets the first, and one
  // above 8 the last.
  return Hex(colours[std::clamp(branch, 0, 8)]);
}

}  // namespace

Canvas SkillIcon(const SkillLook& sk) {
  Canvas c(96, 96);
  const Col base = BranchColour(sk.branch);
  // Only the rune circle in the last branch draws from this; the other symbols are fixed.
  Rng rng(static_cast<std::uint32_t>(sk.iconId * 7 + 3));
  c.Fill([&](float x, float y) {
    const float n = Fbm(x / 24, y / 24, sk.iconId);
    // Before the noise is added the value is 1.2 at the centre, held at 1, and about 0.07 in the
    // corners, some 68 pixels out. The symbol therefore stands on the brightest part.
    return Mix(Scale(base, 0.25f), Scale(base, 0.75f),
               std::clamp(1.2f - std::hypot(x - 48, y - 48) / 60 + n * 0.3f, 0.f, 1.f));
  });
  // Magic symbols are the branch colour lightened towards white; others are a pale bone colour
  // with a hint of the branch.
  const Col sym =
      sk.damageType == "MAGIC" ? Mix(base, {1, 1, 1}, 0.45f) : Mix(Hex(0xe8e2d0), base, 0.2f);
  const std::string& k = sk.kind;
  if (k == "DAMAGE" || k == "LIFESTEAL") {
    if (sk.damageType == "MAGIC") {
      c.Glow(48, 48, 40, base, 0.9f);
      c.Shape(
          [](float x, float y) {
            return Union(SdCircle(x, y, 52, 54, 16), SdTriangle(x, y, 38, 48, 66, 48, 30, 14));
          },
          sym, 1.5f, 0, 0.8f);
    } else {
      for (int i = 0; i < 3; ++i) {
        // Three parallel slashes shifted by -14, 0 and 14. The middle one has radius 3.5 and the
        // outer ones 2.5.
        const float off = (i - 1) * 14.f;
        c.Shape(
            [=](float x, float y) {
              return SdCapsule(x, y, 22 + off, 78, 74 + off, 18, 3.5f - std::abs(i - 1));
            },
            sym, 1.5f, 2);
      }
    }
    // LIFESTEAL shares the damage picture and adds a red drop at the lower right, painted
    // afterwards so that it lies on top.
    if (k == "LIFESTEAL")
      c.Shape(
          [](float x, float y) {
            return Union(SdCircle(x, y, 70, 72, 9), SdTriangle(x, y, 62, 70, 78, 70, 70, 52));
          },
          Hex(0xc01a22), 1.5f, 0, 0.8f);
  } else if (k == "UP_STAT" || k == "DOWN_STAT") {
    const bool up = k == "UP_STAT";
    c.Shape(
        [=](float x, float y) {
          // The head's base meets the shaft's end in either direction: up, the shaft covers 44 to
          // 80; down, it covers 16 to 52.
          const float tip = up ? 16.f : 80.f, back = up ? 44.f : 52.f;
          return Union(SdTriangle(x, y, 24, back, 72, back, 48, tip),
                       SdBox(x, y, 48, up ? 62 : 34, 10, 18));
        },
        up ? Hex(0x7ee07a) : Hex(0xe06a5a), 2, 3, 0.6f);
  } else if (k == "STUN") {
    for (int i = 0; i < 3; ++i) {
      // Three stars a third of a turn apart; the extra 0.3 radians tilts the group.
      const float a = i * 2 * kPi / 3 + 0.3f;
      const float px = 48 + 22 * std::cos(a), py = 48 + 22 * std::sin(a);
      c.Shape(
          [=](float x, float y) {
            float d = 1e9f;
            for (int j = 0; j < 4; ++j) {
              // Each stroke runs through the star's centre to both sides, so four strokes at 45
              // degrees give eight points.
              const float b = j * kPi / 4;
              d = Union(d, SdCapsule(x, y, px - 9 * std::cos(b), py - 9 * std::sin(b),
                                     px + 9 * std::cos(b), py + 9 * std::sin(b), 2));
            }
            return d;
          },
          Hex(0xffe27a), 1, 0, 0.8f);
    }
  } else if (k == "SILENCE") {
    c.Shape(
        [](float x, float y) {
          // The slash runs from (28, 28) to (68, 68) and joins a ring 10 pixels thick in one
          // shape, so no seam shows where they meet.
          return Union(std::abs(SdCircle(x, y, 48, 48, 28)) - 5,
                       SdCapsule(x, y, 28, 28, 68, 68, 5));
        },
        Hex(0xd83a3a), 2, 3);
  } else if (k == "SHIELD" || k == "MANA_SHIELD") {
    const Col bubble = k == "SHIELD" ? Hex(0xffd27a) : Hex(0x6ab8ff);
    c.Glow(48, 48, 44, bubble, 0.6f);
    c.Flat([](float x, float y) { return std::abs(SdCircle(x, y, 48, 48, 30)) - 3; }, bubble);
    c.Flat([](float x, float y) { return SdCircle(x, y, 38, 36, 7); }, {1, 1, 1}, 0.6f);
  } else if (k == "RETURN") {
    c.Shape(
        [](float x, float y) {
          // The slanted limit opens the ring on its left. It keeps x above 44 - 0.2 * (y - 48),
          // which is 48.8 at y = 24 and 39.2 at y = 72. The arrowhead drawn next covers the upper
          // end.
          return Both(std::abs(SdCircle(x, y, 48, 48, 24)) - 5, -(x - 48) - (y - 48) * 0.2f - 4);
        },
        sym, 2, 3);
    c.Shape([](float x, float y) { return SdTriangle(x, y, 36, 16, 36, 40, 58, 26); }, sym, 2);
  } else if (k == "MANA_BURN") {
    c.Glow(48, 56, 40, Hex(0x3a6aff), 1.f);
    c.Shape(
        [](float x, float y) {
          return Union(SdCircle(x, y, 48, 60, 18), SdTriangle(x, y, 31, 56, 65, 56, 50, 12));
        },
        Hex(0x8ac8ff), 1.5f, 0, 0.8f);
  } else if (k == "RESURRECTION") {
    c.Glow(48, 48, 46, Hex(0xfff2b0), 1.f);
    c.Shape(
        [](float x, float y) {
          return Union(SdBox(x, y, 48, 52, 6, 28, 2), SdBox(x, y, 48, 38, 22, 6, 2));
        },
        Hex(0xfff6d8), 2, 3, 0.7f);
  } else {  // PASSIVE and anything else: a rune circle
    c.Flat([](float x, float y) { return std::abs(SdCircle(x, y, 48, 48, 30)) - 2.5f; }, sym);
    for (int i = 0; i < 6; ++i) {
      // Each spoke may drift by up to 0.3 radians, well under the 60 degrees between them, so they
      // keep their order and do not meet. The drift comes from the icon's seed.
      const float a = i * kPi / 3 + rng.Range(0, 0.3f);
      c.Shape(
          [=](float x, float y) {
            return SdCapsule(x, y, 48, 48, 48 + 22 * std::cos(a), 48 + 22 * std::sin(a), 2.5f);
          },
          sym, 1);
    }
    c.Glow(48, 48, 16, sym, 0.8f);
  }
  // Frame.
  c.Flat([](float x, float y) { return -SdBox(x, y, 48, 48, 44, 44, 8); }, Hex(0x1a140e));
  c.Flat([](float x, float y) { return std::abs(SdBox(x, y, 48, 48, 44, 44, 8)) - 2; },
         Mix(Gold(), base, 0.3f));
  return c;
}

// Hero ids are passed on to HeroPortrait, so a hero's portrait matches the battle figure. The
// drawing below is for ids from 100.
Canvas Portrait(int id) {
  if (id < 100) return HeroPortrait(id);
  Canvas c(128, 128);
  Rng rng(static_cast<std::uint32_t>(id * 13 + 5));
  const bool monster = id >= 100;
  const Col bg = monster ? Hex(0x3a1d1d) : Hex(0x1d2a3a);
  c.Fill([&](float x, float y) {
    return Mix(Scale(bg, 1.6f), bg, std::clamp(std::hypot(x - 64, y - 50) / 80, 0.f, 1.f));
  });
  const Col skin = monster ? Mix(Hex(0x6f8a4a), Hex(0x8a5a7a), rng.Next())
                           : Mix(Hex(0xe0b08a), Hex(0x8a5a3a), rng.Range(0, 0.7f));
  const Col cloth = Mix(Hex(0x7a2a22), Hex(0x2a4a8a), rng.Next());
  c.Shape([](float x, float y) { return SdEllipse(x, y, 64, 122, 50, 34); }, cloth, 2, 4);
  if (monster) {
    // The remainder of the id widens the head: half widths of 34, 38 or 42 pixels.
    c.Shape([&](float x, float y) { return SdEllipse(x, y, 64, 64, 34 + (id % 3) * 4, 30); }, skin,
            2, 4);
    c.Shape(
        [](float x, float y) {
          return Union(SdTriangle(x, y, 36, 46, 46, 40, 30, 16),
                       SdTriangle(x, y, 92, 46, 82, 40, 98, 16));
        },
        Scale(skin, 0.8f), 2);
    c.Glow(50, 62, 10, Hex(0xffd040), 1.f);
    c.Glow(78, 62, 10, Hex(0xffd040), 1.f);
    // The pupils go over the glows; the other way round, the light would wash them out.
    c.Flat([](float x,
              float y) { return Union(SdCircle(x, y, 50, 62, 3), SdCircle(x, y, 78, 62, 3)); },
           Hex(0x200000));
    c.Flat([](float x, float y) { return SdBox(x, y, 64, 80, 14, 2, 1); }, Hex(0x200808));
  } else {
    c.Shape([](float x, float y) { return SdCapsule(x, y, 64, 90, 64, 100, 9); }, Scale(skin, 0.9f),
            2);
    c.Shape([](float x, float y) { return SdEllipse(x, y, 64, 62, 24, 29); }, skin, 2, 4);
    const Col hair = Mix(Hex(0x2a1a10), Hex(0xc89a4a), rng.Next());
    c.Shape([](float x, float y) { return Both(SdEllipse(x, y, 64, 54, 27, 24), y - 50); }, hair,
            2);
    c.Flat(
        [](float x, float y) {
          return Union(SdCircle(x, y, 55, 64, 2.5f), SdCircle(x, y, 73, 64, 2.5f));
        },
        Hex(0x1a1010));
    if (id % 2 == 0)
      c.Shape([](float x, float y) { return Both(SdCircle(x, y, 64, 52, 29), y - 48); },
              Hex(0xb8c2cc), 2, 0, 0.7f);
  }
  c.Flat([](float x, float y) { return std::abs(SdBox(x, y, 64, 64, 61, 61, 10)) - 3; },
         monster ? Hex(0x8a2a22) : Gold());
  return c;
}

// A castle standing on the ground at (cx, groundY): a crenellated curtain wall with a gate
// between two round-roofed towers and a taller keep, lit windows and a banner. Its foot reaches
// below the ground so the next layer of land hides it.
void Castle(Canvas& c, float cx, float groundY, float s, Col stone, Rng& rng) {
  // The one random draw here: the roofs and the banner share the colour it gives.
  const Col roof = Mix(Hex(0x6a2a2a), Hex(0x2a3a6a), rng.Next());
  const float wallTop = groundY - 34 * s, foot = groundY + 30 * s;
  const float half = 46 * s;
  // Limits the painting to the castle's surroundings, and Unclip at the end has to undo it or the
  // later trees and land would be cut off. The highest point, the banner pole, ends at 142.4 units
  // above the ground, inside the 150 allowed here, so a taller castle needs a larger box.
  c.Clip(cx - half - 20 * s, groundY - 150 * s, cx + half + 20 * s, foot + 2);
  // Curtain wall with merlons and an arched gate.
  c.Shape(
      [=](float x, float y) {
        float d = SdBox(x, y, cx, (wallTop + foot) / 2, half, (foot - wallTop) / 2);
        // Nine merlons at a step of 10.5: the outermost reach 42 + 3.2 = 45.2, just within the
        // wall's half width of 46.
        for (int m = -4; m <= 4; ++m)
          d = Union(d, SdBox(x, y, cx + m * 10.5f * s, wallTop - 4 * s, 3.2f * s, 4 * s));
        const float gate = Union(SdCircle(x, y, cx, groundY - 14 * s, 8 * s),
                                 SdBox(x, y, cx, groundY - 4 * s, 8 * s, 10 * s));
        return Cut(d, gate);
      },
      stone, 1.5f);
  c.Flat([=](float x, float y) { return SdBox(x, y, cx, groundY - 5 * s, 7 * s, 9 * s); },
         Hex(0x1a1208));
  // Side towers and the keep: body, battlement ring, pointed roof, windows.
  struct Tower {
    // Fields are the centre, the top edge and the half width. The keep comes last, so it overlaps
    // the wall and whatever it shares with the right tower.
    float x, top, hw;
  } towers[] = {{cx - half, groundY - 62 * s, 11 * s},
                {cx + half, groundY - 62 * s, 11 * s},
                {cx + 12 * s, groundY - 92 * s, 14 * s}};
  for (const auto& t : towers) {
    c.Shape(
        [=](float x, float y) {
          float d = SdBox(x, y, t.x, (t.top + foot) / 2, t.hw, (foot - t.top) / 2);
          return Union(d, SdBox(x, y, t.x, t.top, t.hw + 2.5f * s, 3 * s, 1));
        },
        Scale(stone, 0.92f), 1.5f);
    c.Shape(
        [=](float x, float y) {
          // The roof overhangs by 3 units on each side and rises by 2.6 half widths: 28.6 units on
          // the side towers, 36.4 on the keep.
          return SdTriangle(x, y, t.x - t.hw - 3 * s, t.top - 2 * s, t.x + t.hw + 3 * s,
                            t.top - 2 * s, t.x, t.top - t.hw * 2.6f);
        },
        roof, 1.5f);
    for (int w = 0; w < 2; ++w) {
      // Windows sit 12 and 30 units below the top. The check that follows keeps them at least 8
      // units above the ground if a tower is made shorter.
      const float wy = t.top + (12 + w * 18) * s;
      if (wy > groundY - 8 * s) break;
      c.Flat([=](float x, float y) { return SdBox(x, y, t.x, wy, 2.2f * s, 4 * s, 2 * s); },
             Hex(0xffc860));
      c.Glow(t.x, wy, 7 * s, Hex(0xff9a30), 0.35f);
    }
  }
  // A banner on the keep's spire.
  const float px = cx + 12 * s, py = groundY - 92 * s - 14 * s * 2.6f;
  c.Flat([=](float x, float y) { return SdCapsule(x, y, px, py, px, py - 14 * s, 0.8f * s); },
         Hex(0x2a1a10));
  c.Shape(
      [=](float x, float y) {
        return SdTriangle(x, y, px, py - 14 * s, px, py - 7 * s, px + 13 * s, py - 10.5f * s);
      },
      roof, 1);
  c.Unclip();
}

// A market stall on the ground at (cx, groundY): a wooden counter with goods under a striped,
// scalloped awning on two posts.
void Stall(Canvas& c, float cx, float groundY, float s, Rng& rng) {
  // The draw is turned into 0 or 1, so the cloth is one of two colours and not a blend.
  const Col cloth = Mix(Hex(0xa02a2a), Hex(0x2a6a9a), rng.Next() > 0.5f ? 1.f : 0.f);
  const float hw = 24 * s, top = groundY - 44 * s;
  c.Clip(cx - hw - 14 * s, top - 16 * s, cx + hw + 14 * s, groundY + 2 * s);
  for (float px : {cx - hw + 2 * s, cx + hw - 2 * s})
    c.Shape(
        [=](float x, float y) {
          return SdBox(x, y, px, (top + groundY) / 2, 1.8f * s, (groundY - top) / 2);
        },
        Wood(), 1);
  c.Shape([=](float x, float y) { return SdBox(x, y, cx, groundY - 8 * s, hw, 8 * s, 1); },
          Scale(Wood(), 0.85f), 1.5f);
  for (int g = -2; g <= 2; ++g) {
    // Colours of the goods come from a hash of the place, not from the generator, so they do not
    // disturb the draws that follow.
    const Col good = Mix(Hex(0xd0a030), Hex(0x8a3a2a), Hash2(g, 3, static_cast<int>(cx)));
    c.Shape([=](float x,
                float y) { return SdCircle(x, y, cx + g * 8 * s, groundY - 18 * s, 3.5f * s); },
            good, 1);
  }
  // Kept as a separate function because it is used twice, once for the cloth and once to confine
  // the stripes to it.
  auto awning = [=](float x, float y) {
    float d = SdTriangle(x, y, cx - hw - 6 * s, top + 8 * s, cx + hw + 6 * s, top + 8 * s, cx,
                         top - 12 * s);
    // Seven scallops hang along the lower edge. The outermost ends at about 25.7 + 4 = 29.7 units
    // from the centre, within the awning's 30.
    for (int k = -3; k <= 3; ++k)
      d = Union(d, SdCircle(x, y, cx + k * (hw + 6 * s) / 3.5f, top + 8 * s, 4 * s));
    return d;
  };
  c.Shape(awning, cloth, 1.5f);
  c.Flat(
      [=](float x, float y) {
        // Half of each 12-unit period is striped. The added 400 units keep the dividend positive,
        // since fmod keeps its sign and the pattern would break left of the centre. At x = cx, 400
        // mod 12 is 4, so |4 - 6| - 3 = -1, inside a stripe.
        const float stripe = std::abs(std::fmod(x - cx + 400 * s, 12 * s) - 6 * s) - 3 * s;
        return Both(awning(x, y), stripe);
      },
      Hex(0xf0e6d0), 0.85f);
  c.Unclip();
}

// A fir: a trunk under three stacked tiers of needles.
void Fir(Canvas& c, float tx, float ty, float size, Col green) {
  // The box must hold the top tier, whose tip is 1.75 sizes above the foot; 2.1 leaves some room
  // for edges.
  c.Clip(tx - size * 0.7f, ty - size * 2.1f, tx + size * 0.7f, ty + size * 0.4f);
  c.Shape([=](float x, float y) { return SdBox(x, y, tx, ty, size * 0.08f, size * 0.2f); },
          Scale(Wood(), 0.6f), 1);
  for (int tier = 0; tier < 3; ++tier) {
    // Each tier starts 0.45 sizes higher and is narrower: half widths of 0.5, 0.4 and 0.3. A tier
    // is 0.75 high, so it reaches behind the next one, and painting upwards lets the upper tier
    // overlap the lower.
    const float base = ty - size * (0.1f + tier * 0.45f), half = size * (0.5f - tier * 0.1f);
    c.Shape(
        [=](float x, float y) {
          return SdTriangle(x, y, tx - half, base, tx + half, base, tx, base - size * 0.75f);
        },
        Scale(green, 1.f + tier * 0.06f), 1);
  }
  c.Unclip();
}

// The locationType picks the scene: 0 adds a castle, 1 adds stalls, 2 gives a gloomier sky and
// land. Other values get the daylight ridges with firs alone.
Canvas Background(int id, int locationType) {
  Canvas c(640, 360);
  Rng rng(static_cast<std::uint32_t>(id * 101 + 7));
  const Col skyTop =
      locationType == 2 ? Mix(Hex(0x1a1030), Hex(0x301018), rng.Next()) : Hex(0x2a4f80);
  const Col skyLow =
      locationType == 2 ? Mix(Hex(0x8a4a3a), Hex(0x4a6a5a), rng.Next()) : Hex(0xe8b87a);
  c.Fill([&](float x, float y) {
    // Dividing x by 120 and y by 40 stretches the noise sideways, so it reads as flat bands of
    // cloud.
    const float cloud = Fbm(x / 120, y / 40, id) * 0.25f;
    return Add(Mix(skyTop, skyLow, std::clamp(y / 240, 0.f, 1.f)), {cloud, cloud, cloud * 1.1f});
  });
  c.Glow(rng.Range(120, 520), 90, 70, Hex(0xfff0c0), 0.5f);
  for (int layer = 0; layer < 3; ++layer) {
    // The ridges start at 200, 245 and 290 and darken with each layer. Going from far to near,
    // each one covers the feet of what stands on the ridge behind.
    const float baseY = 200 + layer * 45;
    const Col land =
        Mix(locationType == 2 ? Hex(0x2a3a2a) : Hex(0x3a5a2a), Hex(0x0e120c), layer / 2.5f);
    // With three layers, id * 3 + layer is different for each pair, so no two ridges share a noise
    // seed.
    const int seed = id * 3 + layer;
    // The outline is worked out once per column, so the noise is not computed again for each
    // sample. Two spare entries leave room for the rounding in the lookup.
    std::vector<float> ridge(c.width() + 2);
    for (int x = 0; x < static_cast<int>(ridge.size()); ++x)
      ridge[x] = baseY - Fbm((x - 0.5f) / 140, 0.5f, seed) * 90;
    c.Shape(
        [&](float x, float y) {
          // Undoes the half-pixel shift of the table: a sample at x = 10.5 reads entry 11, which
          // was computed for 10.5. The clamp protects against samples beyond the edges.
          const int i =
              std::clamp(static_cast<int>(x + 0.5f), 0, static_cast<int>(ridge.size()) - 1);
          return ridge[i] - y;
        },
        land, 0, 0, 0.1f);
    // A castle on the middle ridge of a castle location.
    float castleX = -1000;
    if (locationType == 0 && layer == 1) {
      castleX = rng.Range(200, 440);
      // The same formula as the ridge, so the castle stands on its outline; the extra 6 pixels
      // sink it a little into the land.
      const float ground = baseY - Fbm(castleX / 140, 0.5f, seed) * 90 + 6;
      Castle(c, castleX, ground, 1.f, Hex(0x8a8478), rng);
    }
    // Trees along the ridge.
    for (int k = 0; k < 7; ++k) {
      // Positions come from hashes of tree, layer and id, not from the generator. Trees stand 90
      // pixels apart and shift by up to 25 either way, so neighbours may close in but do not swap
      // places.
      const float tx = 40 + k * 90 + (Hash2(k, layer, id) - 0.5f) * 50;
      const float ty = baseY - Fbm(tx / 140, 0.5f, seed) * 90;
      const float size = 26 - layer * 3 + Hash2(k, 9, id) * 14;
      // Leaves the castle clear: its roofs end 60 pixels from its centre, so 80 leaves a margin
      // for the branches.
      if (std::abs(tx - castleX) < 80) continue;
      // On the middle ridge of a market, places 1, 3 and 5 hold a stall instead of a fir.
      if (locationType == 1 && layer == 1 && k % 2 == 1) {
        Stall(c, tx, ty + 4, 1.f, rng);
        continue;
      }
      Fir(c, tx, ty + 2, size * 1.1f, Scale(land, 0.8f));
    }
  }
  return c;
}

// Expects an id of 0 or more, as the remainder is used as an index. Id 8 takes colour 1 and has 6
// + 8 % 6 = 8 rays.
Canvas Effect(int id) {
  Canvas c(128, 128);
  Rng rng(static_cast<std::uint32_t>(id * 17 + 11));
  static const std::uint32_t hues[] = {0xff7a2a, 0x6ab8ff, 0x9a4aff, 0x5aff8a,
                                       0xffe04a, 0xff4a6a, 0xe8e8ff};
  const Col col = Hex(hues[id % 7]);
  c.Glow(64, 64, 62, col, 0.9f);
  const int rays = 6 + id % 6;
  for (int i = 0; i < rays; ++i) {
    // The angle is drawn before the length, and swapping these lines would change the pictures.
    // The drift of 0.4 stays below the smallest step, about 0.57 radians with 11 rays, so rays
    // keep their order.
    const float a = i * 2 * kPi / rays + rng.Range(0, 0.4f);
    const float len = rng.Range(30, 56);
    c.Flat(
        [=](float x, float y) {
          return SdCapsule(x, y, 64, 64, 64 + len * std::cos(a), 64 + len * std::sin(a), 2.5f);
        },
        Mix(col, {1, 1, 1}, 0.5f), 0.8f);
  }
  // The bright core comes last to hide the point where the rays meet.
  c.Flat([](float x, float y) { return SdCircle(x, y, 64, 64, 12); }, {1, 1, 1}, 0.9f);
  return c;
}

}  // namespace artgen
