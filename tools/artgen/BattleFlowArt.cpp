/*
 * Draws the pictures of the result window and the league badges from signed-distance shapes and
 * saves them as PNG files in the Results folder under the given resources path. Each helper paints
 * a Canvas of its own from back to front and returns it, and the exported function saves them one
 * after another. Nothing here is random, so the pictures depend only on the numbers in the code.
 */
#include "BattleFlowArt.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "Canvas.h"

namespace artgen {

namespace fs = std::filesystem;

namespace {

// A ribbon banner: a wide band with folded, notched tails, gold edged.
Canvas Banner() {
  Canvas c(512, 128);
  const auto band = [](float x, float y) {
    return SdBox(x, y, 256, 60, 190, 34, 6);
  };
  const auto tails = [](float x, float y) {
    // The triangle's base lies on the tail's outer end and its tip points inward, so Cut leaves a
    // swallowtail notch 30 pixels deep.
    const float left = Cut(SdBox(x, y, 58, 72, 54, 28, 3), SdTriangle(x, y, 0, 44, 0, 100, 30, 72));
    const float right =
        Cut(SdBox(x, y, 454, 72, 54, 28, 3), SdTriangle(x, y, 512, 44, 512, 100, 482, 72));
    return Union(left, right);
  };
  // The tails go first: the left one reaches x = 112 while the band starts at 66, so the band
  // hides their inner ends.
  c.Shape(tails, Hex(0x5e1616), 3);
  c.Shape(band, Hex(0x8e2020), 4);
  c.Flat([](float x, float y) { return SdBox(x, y, 256, 32, 184, 2.5f); }, Hex(0xe0b860), 0.9f);
  c.Flat([](float x, float y) { return SdBox(x, y, 256, 88, 184, 2.5f); }, Hex(0xe0b860), 0.9f);
  return c;
}

// A burst of sparks in gold, red and green around a bright core.
Canvas Firework() {
  Canvas c(256, 256);
  const Col colours[] = {Hex(0xffd86a), Hex(0xff6a4a), Hex(0x8aff7a), Hex(0x7ac8ff)};
  for (int i = 0; i < 24; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / 24;
    // Ray lengths cycle through 92, 104 and 116. The longest tip lies at 128 + 116 = 244, and its
    // glow of radius 9 still ends inside the 256-pixel canvas.
    const float r0 = 26, r1 = 92 + static_cast<float>(i % 3) * 12;
    const float ax = 128 + std::cos(a) * r0, ay = 128 + std::sin(a) * r0;
    const float bx = 128 + std::cos(a) * r1, by = 128 + std::sin(a) * r1;
    const Col col = colours[i % 4];
    c.Flat([=](float x, float y) { return SdCapsule(x, y, ax, ay, bx, by, 2.2f); }, col, 0.9f);
    c.Glow(bx, by, 9, col, 0.9f);
  }
  c.Glow(128, 128, 40, Hex(0xfff2c0), 1.f);
  return c;
}

Canvas Coin() {
  Canvas c(64, 64);
  c.Shape([](float x, float y) { return SdCircle(x, y, 32, 32, 27); }, Hex(0xd9a63a), 3);
  c.Shape([](float x, float y) { return SdCircle(x, y, 32, 32, 18); }, Hex(0xe8bc52), 2);
  c.Flat([](float x, float y) { return SdBox(x, y, 32, 32, 3, 10, 1); }, Hex(0x8a6420));
  return c;
}

// A shield badge in the league's metal with a star per league step.
Canvas League(int step) {
  // The step indexes this table directly, so it must be 0 to 5.
  static const std::uint32_t metals[] = {0x8a7a6a, 0xb07440, 0xc8ccd4,
                                         0xe0b040, 0x9ad8e0, 0xb060e0};
  Canvas c(128, 128);
  const Col metal = Hex(metals[step]);
  const auto shield = [](float x, float y) {
    return Union(SdBox(x, y, 64, 46, 40, 30, 8), SdTriangle(x, y, 24, 60, 104, 60, 64, 118));
  };
  if (step == 5) c.Glow(64, 64, 60, Hex(0xd090ff), 0.8f);
  c.Shape(shield, metal, 4);
  c.Shape(
      [](float x, float y) {
        return Union(SdBox(x, y, 64, 46, 28, 20, 6), SdTriangle(x, y, 38, 56, 90, 56, 64, 100));
      },
      Scale(metal, 0.72f), 2);
  const int stars = step + 1;
  for (int i = 0; i < stars; ++i) {
    // Centres the row on x = 64: step 0 puts its one star at 64, step 5 spreads six from 31.5 to
    // 96.5. Stars are 12 wide at a pitch of 13, so they do not touch.
    const float cx = 64 + (static_cast<float>(i) - (stars - 1) / 2.f) * 13, cy = 52;
    c.Shape(
        [=](float x, float y) {
          return Union(SdTriangle(x, y, cx - 6, cy + 3, cx + 6, cy + 3, cx, cy - 8),
                       SdTriangle(x, y, cx - 6, cy - 4, cx + 6, cy - 4, cx, cy + 7));
        },
        Hex(0xfff0b0), 1);
  }
  return c;
}

}  // namespace

bool BattleFlowArt(const fs::path& resources) {
  const fs::path out = resources / "Results";
  std::error_code ec;
  fs::create_directories(out, ec);
  bool ok = Banner().Save(out / "Banner.png");
  // &= does not short-circuit, so the remaining pictures are still written after one fails.
  ok &= Firework().Save(out / "Firework.png");
  ok &= Coin().Save(out / "Coin.png");
  // The order must match the metals table in League, since the same index picks both the name and
  // the badge.
  const char* leagues[] = {"NOVICE", "BRONZE", "SILVER", "GOLD", "PLATINUM", "ABSOLUTE"};
  for (int i = 0; i < 6; ++i)
    ok &= League(i).Save(out / ("League_" + std::string(leagues[i]) + ".png"));
  return ok;
}

}  // namespace artgen
