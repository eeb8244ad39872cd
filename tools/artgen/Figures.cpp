/*
 * Draws battle figures out of signed distance shapes, packs small copies of one figure into an
 * idle strip, and supplies the animator description as JSON text. Figure paints a ground shadow,
 * then passes the canvas to the monster painter for ids from 100, or to DrawHero below that. The
 * monster painter works in a design space 160 units wide, scaled by the canvas width, and paints
 * back to front, so a later shape covers an earlier one. IdleStrip calls Figure once per frame
 * with a different bob and copies the results side by side. Nothing is kept between calls.
 */
#include "Figures.h"

#include "HeroLooks.h"

#include <cmath>

namespace artgen {

namespace {

struct Palette {
  Col skin, armour, cloth, trim, weapon;
};

// The id seeds the generator, so the hide varies with the id alone. Armour is that hide scaled by
// 0.7, while the other three colours are the same for all monsters.
Palette MonsterPalette(int id) {
  Rng rng(static_cast<std::uint32_t>(id * 31));
  const Col hide =
      Mix(Mix(Hex(0x5a6a3a), Hex(0x6a3a5a), rng.Next()), Hex(0x4a4a5a), rng.Next() * 0.5f);
  return {hide, Scale(hide, 0.7f), Hex(0x2a1a1a), Hex(0xffd040), Hex(0x9a9a8a)};
}

void Monster(Canvas& c, int id, float bob) {
  const Palette p = MonsterPalette(id);
  // One design unit in pixels: 1 on a canvas 160 wide, 0.4 on the 64-pixel idle frame.
  const float s = c.width() / 160.f;
  const float oy = -bob * s;
  // Heights go through Y so that the bob moves the whole body together; a plain y * s would stay
  // put while the rest lifts. With s = 0.4 and bob = 4, Y(100) is 40 - 1.6 = 38.4.
  auto Y = [&](float y) {
    return y * s + oy;
  };
  const bool boss = id >= 200;
  // The remainder picks the body: 1 beast, 2 winged, 3 spirit, and 0 falls to the brute in the
  // last branch. Id 203 is a boss with the spirit's body, as 203 % 4 is 3.
  const int shape = id % 4;
  // Scales just the beast's trunk and the brute's torso; the other two bodies keep their size as
  // bosses and gain the crown alone.
  const float bulk = boss ? 1.15f : 1.f;
  if (shape == 1) {  // crawling beast
    // The tail is painted before the trunk, which then overlaps its root near x = 30.
    c.Shape([&](float x, float y) { return SdCapsule(x, y, 30 * s, Y(190), 8 * s, Y(150), 4 * s); },
            Scale(p.skin, 0.8f), 2);
    c.Shape(
        [&](float x, float y) {
          float d = SdEllipse(x, y, 76 * s, Y(180), 48 * s * bulk, 30 * s * bulk);
          // Four legs that splay outwards: the tops stand at x = 44, 64, 84, 104 and the feet at
          // 40, 62, 84, 106. Joining them to the trunk in one distance gives a single silhouette
          // without seams.
          for (int i = 0; i < 4; ++i)
            d = Union(d,
                      SdCapsule(x, y, (44 + i * 20) * s, Y(190), (40 + i * 22) * s, Y(228), 6 * s));
          return d;
        },
        p.skin, 2.5f, 5 * s);
    c.Shape(
        [&](float x, float y) {
          return Union(SdEllipse(x, y, 124 * s, Y(162), 22 * s, 18 * s),
                       SdTriangle(x, y, 112 * s, Y(150), 122 * s, Y(146), 110 * s, Y(126)));
        },
        p.skin, 2.5f);
    c.Glow(132 * s, Y(158), 8 * s, p.trim, 1.f);
  } else if (shape == 2) {  // winged
    // The wings mirror each other about x = 80 (8 and 152, 20 and 140). They come first so that
    // the body covers their roots.
    c.Shape(
        [&](float x, float y) {
          return Union(SdTriangle(x, y, 70 * s, Y(110), 8 * s, Y(60), 20 * s, Y(160)),
                       SdTriangle(x, y, 90 * s, Y(110), 152 * s, Y(60), 140 * s, Y(160)));
        },
        Scale(p.armour, 0.9f), 2.5f, 4 * s);
    c.Shape(
        [&](float x, float y) {
          return Union(SdEllipse(x, y, 80 * s, Y(130), 22 * s, 40 * s),
                       SdCapsule(x, y, 70 * s, Y(160), 66 * s, Y(222), 5 * s));
        },
        p.skin, 2.5f, 5 * s);
    c.Shape(
        [&](float x, float y) { return SdCapsule(x, y, 90 * s, Y(160), 94 * s, Y(222), 5 * s); },
        p.skin, 2.5f);
    c.Shape([&](float x, float y) { return SdCircle(x, y, 80 * s, Y(78), 17 * s); }, p.skin, 2.5f);
    c.Glow(74 * s, Y(76), 7 * s, p.trim, 1.f);
    c.Glow(86 * s, Y(76), 7 * s, p.trim, 1.f);
  } else if (shape == 3) {  // robed spirit
    // The halo has to precede the robe, or it would tint the cloth instead of surrounding it.
    c.Glow(80 * s, Y(120), 90 * s, Hex(0x6a8aff), 0.25f);
    const Col robe = Mix(p.cloth, p.skin, 0.4f);
    // A robe with a ragged hem, wide sleeves reaching forward and a pointed hood.
    c.Shape(
        [&](float x, float y) {
          float d = Union(SdTriangle(x, y, 80 * s, Y(60), 30 * s, Y(232), 130 * s, Y(232)),
                          SdCircle(x, y, 80 * s, Y(70), 22 * s));
          // Six notches, 14 wide at a step of 17, leave strips of 3 between them. Their bases lie
          // at 233, one unit below the hem at 232, so each notch opens through the edge; the tips
          // alternate between 214 and 220.
          for (int k = 0; k < 6; ++k)
            d = Cut(d, SdTriangle(x, y, (36 + k * 17) * s, Y(233), (50 + k * 17) * s, Y(233),
                                  (43 + k * 17) * s, Y(214 + (k % 2) * 6)));
          return d;
        },
        robe, 2.5f, 5 * s);
    c.Shape(
        [&](float x, float y) {
          return Union(SdCapsule(x, y, 64 * s, Y(104), 38 * s, Y(150), 9 * s),
                       SdCapsule(x, y, 96 * s, Y(104), 122 * s, Y(150), 9 * s));
        },
        Scale(robe, 0.85f), 2.5f);
    c.Shape([&](float x,
                float y) { return SdTriangle(x, y, 50 * s, Y(64), 110 * s, Y(64), 80 * s, Y(10)); },
            Scale(p.cloth, 1.2f), 2.5f);
    // The dark hollow goes over the hood and under the two eye glows; painted later, it would blot
    // them out.
    c.Flat([&](float x, float y) { return SdEllipse(x, y, 80 * s, Y(76), 14 * s, 15 * s); },
           Hex(0x0a0c18), 0.9f);
    c.Glow(72 * s, Y(76), 8 * s, Hex(0x9ad8ff), 1.f);
    c.Glow(88 * s, Y(76), 8 * s, Hex(0x9ad8ff), 1.f);
    // A cold flame held in the forward hand.
    c.Glow(124 * s, Y(146), 16 * s, Hex(0x7ac0ff), 0.9f);
    c.Flat([&](float x, float y) { return SdCircle(x, y, 124 * s, Y(146), 4 * s); }, Hex(0xe0f4ff));
  } else {  // hulking brute
    c.Shape(
        [&](float x, float y) {
          return Union(SdCapsule(x, y, 60 * s, Y(160), 54 * s, Y(224), 12 * s),
                       SdCapsule(x, y, 100 * s, Y(160), 106 * s, Y(224), 12 * s));
        },
        p.armour, 2.5f, 5 * s);
    c.Shape([&](float x,
                float y) { return SdEllipse(x, y, 80 * s, Y(124), 44 * s * bulk, 46 * s * bulk); },
            p.skin, 2.5f, 5 * s);
    c.Shape(
        [&](float x, float y) {
          return Union(SdCapsule(x, y, 40 * s, Y(100), 26 * s, Y(176), 12 * s),
                       SdCapsule(x, y, 120 * s, Y(100), 134 * s, Y(176), 12 * s));
        },
        p.skin, 2.5f);
    c.Shape([&](float x, float y) { return SdCircle(x, y, 80 * s, Y(70), 18 * s); }, p.skin, 2.5f);
    c.Shape(
        [&](float x, float y) {
          return Union(SdTriangle(x, y, 64 * s, Y(62), 70 * s, Y(56), 56 * s, Y(40)),
                       SdTriangle(x, y, 96 * s, Y(62), 90 * s, Y(56), 104 * s, Y(40)));
        },
        Hex(0xe8e0c8), 2);
    c.Glow(73 * s, Y(70), 6 * s, p.trim, 1.f);
    c.Glow(87 * s, Y(70), 6 * s, p.trim, 1.f);
  }
  // The crown comes last, over the finished body. On the brute the head's top is at 70 - 18 = 52,
  // so the points based at 48 and 46 stand just above it.
  if (boss) {
    c.Shape(
        [&](float x, float y) {
          return Union(Union(SdTriangle(x, y, 62 * s, Y(48), 72 * s, Y(48), 67 * s, Y(28)),
                             SdTriangle(x, y, 75 * s, Y(46), 85 * s, Y(46), 80 * s, Y(22))),
                       SdTriangle(x, y, 88 * s, Y(48), 98 * s, Y(48), 93 * s, Y(28)));
        },
        Hex(0xd9a63a), 2, 0, 0.8f);
  }
}

}  // namespace

Canvas Figure(int id, float bob, int width, int height) {
  Canvas c(width, height);
  const float s = width / 160.f;
  // The shadow ignores the bob, so it stays on the ground while the figure lifts. It is placed
  // from the height and the bodies from the width, so the two meet only near a 2:3 canvas: 240 -
  // 10 and (96 - 4) / 0.4 both give design height 230.
  c.Flat([&](float x, float y) { return SdEllipse(x, y, 80 * s, height - 10 * s, 50 * s, 8 * s); },
         {0, 0, 0}, 0.35f);
  if (id >= 100)
    Monster(c, id, bob);
  else
    DrawHero(c, id, bob);
  return c;
}

Canvas IdleStrip(int id) {
  constexpr int kW = 64, kH = 96, kFrames = 4;
  Canvas strip(kW * kFrames, kH);
  for (int f = 0; f < kFrames; ++f) {
    // The sine gives bobs of about 0, 4, 0 and -4, a loop that closes on itself. At this width the
    // scale is 0.4, so the figure moves 1.6 pixels either way.
    const Canvas frame = Figure(id, std::sin(f * 3.14159265f / 2) * 4.f, kW, kH);
    const auto b = frame.ToBitmap();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // The bitmap's colour is taken back out of its alpha first, because Blend is given colour
        // and alpha separately; otherwise soft edges would be darkened twice.
        const auto px = engine::gfx::Unpremultiply(b.at(x, y));
        // Column x of frame f lands at f * 64 + x, so column 5 of frame 2 goes to 133.
        strip.Blend(f * kW + x, y, {px.r / 255.f, px.g / 255.f, px.b / 255.f}, px.a / 255.f);
      }
  }
  return strip;
}

std::string FigureController() {
  // Transitions refer to states and parameters by name, so a rename must be made in each place.
  // ChargeHit leads to the same Attack state as the Attack trigger. Die has no "next": the way
  // back to Idle is State returning to 0. The text must not contain a closing parenthesis followed
  // by a quote, which would end the raw string.
  return R"({
  "parameters": [
    {"name": "Ready", "type": "bool"},
    {"name": "DieBack", "type": "bool"},
    {"name": "State", "type": "int"},
    {"name": "Charge", "type": "int"},
    {"name": "Slash", "type": "trigger"},
    {"name": "Attack", "type": "trigger"},
    {"name": "Jab", "type": "trigger"},
    {"name": "Victory", "type": "trigger"},
    {"name": "ChargeHit", "type": "trigger"},
    {"name": "Cast", "type": "trigger"},
    {"name": "Hurt", "type": "trigger"}
  ],
  "states": [
    {"name": "Idle", "clip": "Idle", "length": 1.0, "loop": true},
    {"name": "Ready", "clip": "Ready", "length": 0.8, "loop": true},
    {"name": "Attack", "clip": "Attack", "length": 0.6, "next": "Idle"},
    {"name": "Jab", "clip": "Jab", "length": 0.4, "next": "Idle"},
    {"name": "Cast", "clip": "Cast", "length": 0.9, "next": "Idle"},
    {"name": "Victory", "clip": "Victory", "length": 1.0, "next": "Idle"},
    {"name": "Hurt", "clip": "Hurt", "length": 0.35, "next": "Idle"},
    {"name": "Die", "clip": "Die", "length": 1.0}
  ],
  "default": "Idle",
  "transitions": [
    {"from": "Any", "to": "Die", "conditions": [{"param": "State", "op": "==", "value": 9}]},
    {"from": "Die", "to": "Idle", "conditions": [{"param": "State", "op": "==", "value": 0}]},
    {"from": "Any", "to": "Attack", "conditions": [{"param": "Attack"}]},
    {"from": "Any", "to": "Jab", "conditions": [{"param": "Jab"}]},
    {"from": "Any", "to": "Cast", "conditions": [{"param": "Cast"}]},
    {"from": "Any", "to": "Attack", "conditions": [{"param": "ChargeHit"}]},
    {"from": "Any", "to": "Victory", "conditions": [{"param": "Victory"}]},
    {"from": "Any", "to": "Hurt", "conditions": [{"param": "Hurt"}]},
    {"from": "Idle", "to": "Ready", "conditions": [{"param": "Ready"}]},
    {"from": "Ready", "to": "Idle", "conditions": [{"param": "Ready", "op": "not"}]}
  ]
}
)";
}

}  // namespace artgen
