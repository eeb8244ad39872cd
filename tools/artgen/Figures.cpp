#include "Figures.h"

#include <cmath>

namespace artgen {

namespace {

struct Palette {
  Col skin, armour, cloth, trim, weapon;
};

Palette HeroPalette(int id) {
  static const std::uint32_t armour[] = {0x9a8a6a, 0xb8c2cc, 0x8a3a2a, 0x3a3a4a,
                                         0x4a6a3a, 0xa06a2a, 0x5a2a6a, 0x3a6a9a};
  static const std::uint32_t cloth[] = {0x6a4a2a, 0x2a4a8a, 0x7a1a1a, 0x1a1a1a,
                                        0x2a5a2a, 0x8a5a1a, 0x3a1a4a, 0x1a3a6a};
  const int i = (id - 1 + 800) % 8;
  Rng rng(static_cast<std::uint32_t>(id));
  return {Mix(Hex(0xe0b08a), Hex(0x8a5a3a), rng.Range(0, 0.6f)), Hex(armour[i]), Hex(cloth[i]),
          Hex(0xd9a63a), Hex(0xc8d0d8)};
}

Palette MonsterPalette(int id) {
  Rng rng(static_cast<std::uint32_t>(id * 31));
  const Col hide =
      Mix(Mix(Hex(0x5a6a3a), Hex(0x6a3a5a), rng.Next()), Hex(0x4a4a5a), rng.Next() * 0.5f);
  return {hide, Scale(hide, 0.7f), Hex(0x2a1a1a), Hex(0xffd040), Hex(0x9a9a8a)};
}

void Hero(Canvas& c, int id, float bob) {
  const Palette p = HeroPalette(id);
  const float s = c.width() / 160.f;
  const float oy = -bob * s;
  auto Y = [&](float y) {
    return y * s + oy;
  };
  // Legs, torso, arms, head, helmet or hair, weapon and shield.
  c.Shape(
      [&](float x, float y) {
        return Union(SdCapsule(x, y, 66 * s, Y(150), 62 * s, Y(222), 9 * s),
                     SdCapsule(x, y, 94 * s, Y(150), 98 * s, Y(222), 9 * s));
      },
      p.cloth, 2.5f, 5 * s);
  c.Shape(
      [&](float x, float y) {
        return Union(SdBox(x, y, 62 * s, Y(226), 12 * s, 6 * s, 3 * s),
                     SdBox(x, y, 98 * s, Y(226), 12 * s, 6 * s, 3 * s));
      },
      Hex(0x3a2a1a), 2);
  c.Shape([&](float x, float y) { return SdBox(x, y, 80 * s, Y(120), 26 * s, 38 * s, 10 * s); },
          p.armour, 2.5f, 5 * s, 0.5f);
  c.Shape([&](float x, float y) { return SdBox(x, y, 80 * s, Y(152), 27 * s, 5 * s, 2 * s); },
          p.trim, 2);
  c.Shape(
      [&](float x, float y) { return SdCapsule(x, y, 54 * s, Y(92), 44 * s, Y(150), 7.5f * s); },
      p.armour, 2.5f);
  c.Shape(
      [&](float x, float y) { return SdCapsule(x, y, 106 * s, Y(92), 118 * s, Y(146), 7.5f * s); },
      p.armour, 2.5f);
  c.Shape([&](float x, float y) { return SdEllipse(x, y, 80 * s, Y(62), 17 * s, 20 * s); }, p.skin,
          2.5f, 4 * s);
  if (id % 2 == 0) {
    c.Shape(
        [&](float x, float y) { return Both(SdCircle(x, y, 80 * s, Y(60), 21 * s), y - Y(62)); },
        p.armour, 2.5f, 0, 0.6f);
    c.Flat([&](float x, float y) { return SdBox(x, y, 80 * s, Y(62), 12 * s, 2 * s); },
           Hex(0x100c0a));
  } else {
    c.Shape(
        [&](float x, float y) {
          return Both(SdEllipse(x, y, 80 * s, Y(54), 19 * s, 16 * s), y - Y(54));
        },
        Scale(p.cloth, 0.8f), 2);
    c.Flat(
        [&](float x, float y) {
          return Union(SdCircle(x, y, 74 * s, Y(64), 2 * s), SdCircle(x, y, 86 * s, Y(64), 2 * s));
        },
        Hex(0x1a1010));
  }
  if (id == 4 || id == 6 || id == 7 || id == 8) {  // casters and archers carry a long weapon
    c.Shape([&](float x,
                float y) { return SdCapsule(x, y, 122 * s, Y(40), 122 * s, Y(210), 3.5f * s); },
            Hex(0x7a4f2a), 2);
    c.Glow(122 * s, Y(36), 18 * s, id == 8 ? Hex(0x7ad0ff) : Hex(0xff7a2a), 0.9f);
  } else {
    c.Shape(
        [&](float x, float y) { return SdCapsule(x, y, 120 * s, Y(150), 132 * s, Y(70), 4 * s); },
        p.weapon, 2, 0, 0.8f);
    c.Shape([&](float x, float y) { return SdBox(x, y, 119 * s, Y(150), 10 * s, 3 * s, 1 * s); },
            p.trim, 1.5f);
  }
  if (id <= 3 || id == 5) {
    c.Shape([&](float x, float y) { return SdEllipse(x, y, 42 * s, Y(130), 18 * s, 26 * s); },
            p.cloth, 2.5f, 4 * s);
    c.Shape([&](float x, float y) { return SdCircle(x, y, 42 * s, Y(130), 6 * s); }, p.trim, 2, 0,
            0.8f);
  }
}

void Monster(Canvas& c, int id, float bob) {
  const Palette p = MonsterPalette(id);
  const float s = c.width() / 160.f;
  const float oy = -bob * s;
  auto Y = [&](float y) {
    return y * s + oy;
  };
  const bool boss = id >= 200;
  const int shape = id % 4;
  const float bulk = boss ? 1.15f : 1.f;
  if (shape == 1) {  // crawling beast
    c.Shape([&](float x, float y) { return SdCapsule(x, y, 30 * s, Y(190), 8 * s, Y(150), 4 * s); },
            Scale(p.skin, 0.8f), 2);
    c.Shape(
        [&](float x, float y) {
          float d = SdEllipse(x, y, 76 * s, Y(180), 48 * s * bulk, 30 * s * bulk);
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
    c.Glow(80 * s, Y(120), 90 * s, Hex(0x6a8aff), 0.25f);
    const Col robe = Mix(p.cloth, p.skin, 0.4f);
    // A robe with a ragged hem, wide sleeves reaching forward and a pointed hood.
    c.Shape(
        [&](float x, float y) {
          float d = Union(SdTriangle(x, y, 80 * s, Y(60), 30 * s, Y(232), 130 * s, Y(232)),
                          SdCircle(x, y, 80 * s, Y(70), 22 * s));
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
  c.Flat([&](float x, float y) { return SdEllipse(x, y, 80 * s, height - 10 * s, 50 * s, 8 * s); },
         {0, 0, 0}, 0.35f);
  if (id >= 100)
    Monster(c, id, bob);
  else
    Hero(c, id, bob);
  return c;
}

Canvas IdleStrip(int id) {
  constexpr int kW = 64, kH = 96, kFrames = 4;
  Canvas strip(kW * kFrames, kH);
  for (int f = 0; f < kFrames; ++f) {
    const Canvas frame = Figure(id, std::sin(f * 3.14159265f / 2) * 4.f, kW, kH);
    const auto b = frame.ToBitmap();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const auto px = engine::gfx::Unpremultiply(b.at(x, y));
        strip.Blend(f * kW + x, y, {px.r / 255.f, px.g / 255.f, px.b / 255.f}, px.a / 255.f);
      }
  }
  return strip;
}

std::string FigureController() {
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
