/*
 * Paints seven small pictures out of distance functions and writes each one as a PNG. SocialArt
 * walks a table pairing file names with drawing functions, gives every function a fresh canvas and
 * stops at the first file that cannot be written. The drawing functions share only the constants
 * above them. Inside a function the order of calls matters, because later shapes cover earlier
 * ones.
 */
#include "SocialArt.h"

#include <cstdio>
#include <functional>

#include "Canvas.h"

namespace artgen {
namespace fs = std::filesystem;
namespace {

// The drawing functions use literal coordinates for a 64 by 64 grid with y growing downwards, so a
// new size here would not rescale the pictures.
constexpr int kSize = 64;

const Col kGold = Hex(0xd4a640);
const Col kParchment = Hex(0xeadcb8);
const Col kLeather = Hex(0x7a4a26);

// Two speech bubbles, the front one with three dots.
void Chat(Canvas& c) {
  c.Shape(
      [](float x, float y) {
        return Union(SdEllipse(x, y, 38, 24, 20, 14), SdTriangle(x, y, 46, 32, 54, 44, 38, 34));
      },
      Mix(kParchment, Hex(0xb8a888), 0.4f), 2, 2);
  c.Shape(
      [](float x, float y) {
        return Union(SdEllipse(x, y, 26, 36, 22, 16), SdTriangle(x, y, 14, 44, 8, 58, 26, 48));
      },
      kParchment, 2.5f, 3);
  for (float dx : {-9.f, 0.f, 9.f})
    c.Flat([dx](float x, float y) { return SdCircle(x, y, 26 + dx, 36, 3); }, kLeather);
}

// Two heads and shoulders, the front one in gold.
void Friends(Canvas& c) {
  const auto figure = [&c](float cx, float cy, Col col) {
    c.Shape(
        [cx, cy](float x, float y) {
          return Union(SdCircle(x, y, cx, cy, 9), SdEllipse(x, y, cx, cy + 22, 16, 12));
        },
        col, 2, 2);
  };
  // The back figure comes first so that the front one overlaps it. With cy 24 the front head spans
  // y 15 to 33 and the shoulders 34 to 58.
  figure(40, 16, Hex(0x8a9aa8));
  figure(26, 24, kGold);
}

// A sealed envelope.
void Envelope(Canvas& c) {
  c.Shape([](float x, float y) { return SdBox(x, y, 32, 34, 26, 18, 3); }, kParchment, 2.5f, 3);
  // Cutting the smaller triangle from the larger leaves two slanting bands as the flap's edges.
  // They meet at y 34 to 38, under the seal.
  c.Flat(
      [](float x, float y) {
        return Cut(SdTriangle(x, y, 7, 17, 57, 17, 32, 38),
                   SdTriangle(x, y, 11, 17, 53, 17, 32, 34));
      },
      Hex(0x8a6a44));
  c.Shape([](float x, float y) { return SdCircle(x, y, 32, 36, 7); }, Hex(0xa8242a), 1.5f, 0, 0.5f);
}

// A round green light with a glint.
void OnlineDot(Canvas& c) {
  c.Shape([](float x, float y) { return SdCircle(x, y, 32, 32, 22); }, Hex(0x3cba54), 3, 2, 0.6f);
  c.Flat([](float x, float y) { return SdCircle(x, y, 25, 24, 6); }, Hex(0xd8ffe0), 0.7f);
}

// The same light, dark.
void OfflineDot(Canvas& c) {
  c.Shape([](float x, float y) { return SdCircle(x, y, 32, 32, 22); }, Hex(0x5a5450), 3, 2, 0.3f);
}

// A three-pointed gold crown with a red stone.
void Crown(Canvas& c) {
  c.Shape(
      [](float x, float y) {
        // The band covers y 36 to 52 and the points start at y 40, so the union fuses them into
        // one outline.
        const float band = SdBox(x, y, 32, 44, 22, 8, 2);
        const float points = Union(Union(SdTriangle(x, y, 10, 40, 22, 40, 12, 14),
                                         SdTriangle(x, y, 24, 40, 40, 40, 32, 8)),
                                   SdTriangle(x, y, 42, 40, 54, 40, 52, 14));
        return Union(band, points);
      },
      kGold, 2, 2, 0.5f);
  c.Shape([](float x, float y) { return SdCircle(x, y, 32, 44, 4); }, Hex(0xb0202a), 1, 0, 0.6f);
}

// The red round badge the unread counts sit on.
void Badge(Canvas& c) {
  c.Shape([](float x, float y) { return SdCircle(x, y, 32, 32, 26); }, Hex(0xb8282e), 3, 0, 0.5f);
}

bool Save(Canvas& c, const fs::path& file) {
  if (c.Save(file)) return true;
  std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
  return false;
}

}  // namespace

bool SocialArt(const fs::path& contentDir) {
  const fs::path dir = contentDir / "icons" / "social";
  // An existing folder is no error. The error code overload does not throw, so a missing folder
  // shows up as a failed save.
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::pair<const char*, std::function<void(Canvas&)>> pictures[] = {
      {"chat", Chat},          {"friends", Friends}, {"envelope", Envelope}, {"online", OnlineDot},
      {"offline", OfflineDot}, {"crown", Crown},     {"badge", Badge}};
  for (const auto& [name, draw] : pictures) {
    Canvas c(kSize, kSize);
    draw(c);
    if (!Save(c, dir / (std::string(name) + ".png"))) return false;
  }
  return true;
}

}  // namespace artgen
