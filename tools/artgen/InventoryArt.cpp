/*
 * Paints the inventory screen's pictures and saves them in the "ui" folder of the given content
 * directory. Frame draws the common cell, and Silhouettes supplies pairs of a name and a distance
 * function that InventoryArt lays over a fresh cell, the name becoming part of the file name. The
 * plain frame also gets a small JSON file with its border widths. A failed save is remembered and
 * the remaining pictures are still tried.
 */
#include "InventoryArt.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"

namespace artgen {

namespace {

constexpr int kSize = 96;
const Col kGold = Hex(0xD6B060);
const Col kInk = Hex(0x3A2C1E);

// The frame every cell shares: a dark inset on parchment with a gold rim.
void Frame(Canvas& c) {
  const float h = kSize / 2.f;
  // The outer box covers 3 to 93 and the dark one below 9 to 87, which leaves a rim 6 pixels wide.
  // The order matters, as the second box would vanish under the first.
  c.Shape([&](float x, float y) { return SdBox(x, y, h, h, h - 3, h - 3, 10); }, Hex(0x8A6A36), 2,
          0, 0.5f);
  c.Shape([&](float x, float y) { return SdBox(x, y, h, h, h - 9, h - 9, 7); }, Hex(0x2A2118), 1, 0,
          0.1f);
}

using Silhouette = std::function<float(float, float)>;

// Each slot's outline, centred in the cell.
std::vector<std::pair<const char*, Silhouette>> Silhouettes() {
  // The functions are called after this one has returned, so they capture h by value; a reference
  // would dangle.
  const float h = kSize / 2.f;
  return {
      {"helmet",
       [h](float x, float y) {
         // Cutting the disc at y = 58 gives the helmet a flat lower edge, and the brim from 54 to
         // 62 covers the cut.
         return Union(Cut(SdCircle(x, y, h, h + 4, 22), SdBox(x, y, h, h + 22, 30, 12)),
                      SdBox(x, y, h, h + 10, 24, 4));
       }},
      {"chest",
       [h](float x, float y) {
         return Union(SdBox(x, y, h, h + 4, 17, 22, 4),
                      Union(SdCapsule(x, y, h - 17, h - 14, h - 28, h + 4, 6),
                            SdCapsule(x, y, h + 17, h - 14, h + 28, h + 4, 6)));
       }},
      {"feet",
       [h](float x, float y) {
         return Union(SdBox(x, y, h, h - 16, 18, 5, 2), Union(SdBox(x, y, h - 9, h + 6, 7, 22, 3),
                                                              SdBox(x, y, h + 9, h + 6, 7, 22, 3)));
       }},
      {"boots",
       [h](float x, float y) {
         return Union(SdBox(x, y, h - 4, h - 4, 9, 20, 3), SdBox(x, y, h + 4, h + 16, 17, 6, 4));
       }},
      {"right_hand",
       [h](float x, float y) {
         return Union(SdCapsule(x, y, h - 18, h + 20, h + 18, h - 20, 4),
                      SdCapsule(x, y, h - 14, h + 8, h - 2, h + 22, 4));
       }},
      {"left_hand",
       [h](float x, float y) {
         return Cut(SdBox(x, y, h, h - 4, 20, 18, 6),
                    -SdTriangle(x, y, h - 20, h + 14, h + 20, h + 14, h, h + 30));
       }},
      {"waist",
       [h](float x, float y) {
         return Union(SdBox(x, y, h, h, 28, 6, 2),
                      Cut(SdBox(x, y, h, h, 8, 9, 2), SdBox(x, y, h, h, 4, 5)));
       }},
      {"gloves",
       [h](float x, float y) {
         float d = SdBox(x, y, h, h + 8, 13, 14, 5);
         // The fingers stand at x = 38, 45, 52 and 59, their lower ends sunk into the palm so that
         // they join it. The thumb is added after the loop.
         for (int i = 0; i < 4; ++i)
           d = Union(d, SdCapsule(x, y, h - 10 + i * 7, h - 4, h - 10 + i * 7, h - 18, 3));
         return Union(d, SdCapsule(x, y, h + 13, h + 6, h + 20, h - 4, 3));
       }},
      {"right_ring",
       [h](float x, float y) {
         return Cut(SdCircle(x, y, h, h + 4, 16), SdCircle(x, y, h, h + 4, 10));
       }},
      {"left_ring",
       [h](float x, float y) {
         return Union(Cut(SdCircle(x, y, h, h + 6, 15), SdCircle(x, y, h, h + 6, 10)),
                      SdCircle(x, y, h, h - 12, 6));
       }},
      {"neck",
       [h](float x, float y) {
         return Union(Cut(SdEllipse(x, y, h, h - 4, 22, 18), SdEllipse(x, y, h, h - 6, 18, 14)),
                      SdCircle(x, y, h, h + 18, 7));
       }},
  };
}

// Does not create folders: if the file cannot be opened, the write does nothing and the stream's
// state turns into false.
bool WriteSprite(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

bool InventoryArt(const std::filesystem::path& contentDir) {
  const auto ui = contentDir / "ui";
  bool ok = true;
  {
    Canvas c(kSize, kSize);
    Frame(c);
    // The JSON is written only once the picture is saved. The border of 14 is wider than the 9
    // pixels taken up by margin and rim, so the straight rims lie within the border strips.
    ok &= c.Save(ui / "slot_frame.png") &&
          WriteSprite(ui / "slot_frame.sprite.json", "{\"border\": [14, 14, 14, 14]}\n");
  }
  // The &= lets the loop go on after a failure, so one bad file does not hold back the others, yet
  // the result stays false.
  for (const auto& [name, shape] : Silhouettes()) {
    Canvas c(kSize, kSize);
    Frame(c);
    c.Flat(shape, Mix(kInk, kGold, 0.35f), 0.45f);
    ok &= c.Save(ui / (std::string("slot_") + name + ".png"));
  }
  {
    Canvas c(128, 128);
    c.Glow(64, 64, 58, Hex(0xF5C85A), 0.9f);
    ok &= c.Save(ui / "drag_ghost.png");
  }
  if (!ok)
    std::fprintf(stderr, "velmora-artgen: cannot write the inventory pictures to %s\n", ui.c_str());
  return ok;
}

}  // namespace artgen
