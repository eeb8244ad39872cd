/*
 * Paints the vendor screen's pictures into the ui folder: a window, a counter field, two drop
 * tiles, the stall, the shopkeeper and two bursts of light. Each function builds one picture on
 * its own canvas from back to front and reports whether it was saved. The stretchable pictures
 * also get a small JSON file with their slicing borders, which must be wide enough to hold the
 * rounded corners drawn here. VendorArt chains the functions and stops at the first failure.
 */
#include "VendorArt.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "Canvas.h"

namespace artgen {

namespace {

const Col kGold = Hex(0xD6B060);
const Col kDarkGold = Hex(0x8A6A36);
const Col kWood = Hex(0x7A4E2A);
const Col kDarkWood = Hex(0x4A2E18);
const Col kParchment = Hex(0xE8D7AE);

// A file that cannot be opened leaves the stream failed, so the result is false. The stream does
// not create missing folders.
bool WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file);
  out << text;
  return static_cast<bool>(out);
}

// Parchment with a soft mottling, inside a rounded rectangle.
void Parchment(Canvas& c, float cx, float cy, float hw, float hh, float round) {
  c.Shape([&](float x, float y) { return SdBox(x, y, cx, cy, hw, hh, round); }, kParchment, 0, 0,
          0.1f);
  // Returning 1 counts as outside the shape, so the darker colour lands only where the noise
  // exceeds 0.62. The inset of 2 keeps the stains off the edge.
  c.Flat(
      [&](float x, float y) {
        const float n = Fbm(x / 24.f, y / 24.f, 11, 3);
        return n > 0.62f ? SdBox(x, y, cx, cy, hw - 2, hh - 2, round) : 1.f;
      },
      Hex(0xC9B07A), 0.35f);
}

// A double gold rim with corner studs around a rectangle.
void GoldFrame(Canvas& c, float cx, float cy, float hw, float hh, float round, float width) {
  c.Shape(
      [&](float x, float y) {
        return Cut(SdBox(x, y, cx, cy, hw, hh, round),
                   SdBox(x, y, cx, cy, hw - width, hh - width, round * 0.6f));
      },
      kGold, 1.5f, 0, 0.6f);
  // A thin dark groove along the middle of the rim makes it look double. For hw 78 and width 9 it
  // runs from 73.05 to 73.95.
  c.Flat(
      [&](float x, float y) {
        return Cut(SdBox(x, y, cx, cy, hw - width * 0.45f, hh - width * 0.45f, round * 0.8f),
                   SdBox(x, y, cx, cy, hw - width * 0.55f, hh - width * 0.55f, round * 0.8f));
      },
      kDarkGold, 0.8f);
  // The remainder of i picks left or right and the quotient top or bottom, giving top left, top
  // right, bottom left, bottom right. The studs sit on the groove's centre line.
  for (int i = 0; i < 4; ++i) {
    const float sx = cx + (i % 2 ? 1 : -1) * (hw - width * 0.5f);
    const float sy = cy + (i / 2 ? 1 : -1) * (hh - width * 0.5f);
    c.Shape([&](float x, float y) { return SdCircle(x, y, sx, sy, width * 0.7f); }, Hex(0xF0D890),
            1, 0, 0.8f);
  }
}

bool ItemWindow(const std::filesystem::path& ui) {
  Canvas c(160, 160);
  // The parchment reaches 76 from the centre and the frame's inner edge lies at 69, so the frame
  // must come second to cover the parchment's edge.
  Parchment(c, 80, 80, 76, 76, 10);
  GoldFrame(c, 80, 80, 78, 78, 12, 9);
  // The studs end about 13 pixels in and the rounding at 14, so a border of 30 keeps both out of
  // the stretched middle.
  return c.Save(ui / "item_window.png") &&
         WriteText(ui / "item_window.sprite.json", "{\"border\": [30, 30, 30, 30]}\n");
}

bool Counter(const std::filesystem::path& ui) {
  Canvas c(120, 48);
  c.Shape([](float x, float y) { return SdBox(x, y, 60, 24, 58, 22, 20); }, kDarkGold, 1.5f, 0,
          0.6f);
  c.Shape([](float x, float y) { return SdBox(x, y, 60, 24, 54, 18, 16); }, Hex(0x231B14), 1, 0,
          0.15f);
  // The outer corners end at 2 + 20 = 22, exactly the border, which leaves a 4 pixel band to
  // stretch vertically.
  return c.Save(ui / "counter.png") &&
         WriteText(ui / "counter.sprite.json", "{\"border\": [22, 22, 22, 22]}\n");
}

// One name serves both the picture and its border file, so the pair stays matched. The rim is 7
// wide, and a dimmed glow of the same colour tints the dark inside.
bool DropTile(const std::filesystem::path& ui, const char* name, Col rim) {
  Canvas c(96, 96);
  c.Shape([](float x, float y) { return SdBox(x, y, 48, 48, 45, 45, 12); }, rim, 2, 0, 0.55f);
  c.Shape([](float x, float y) { return SdBox(x, y, 48, 48, 38, 38, 8); }, Hex(0x2A2118), 1, 0,
          0.1f);
  c.Glow(48, 40, 34, Scale(rim, 0.35f), 0.5f);
  return c.Save(ui / (std::string(name) + ".png")) &&
         WriteText(ui / (std::string(name) + ".sprite.json"), "{\"border\": [16, 16, 16, 16]}\n");
}

bool Stall(const std::filesystem::path& ui) {
  // Awning on top, the counter below, and room between them for the shopkeeper.
  const int w = 420, h = 360;
  Canvas c(w, h);
  for (float px : {40.f, 380.f})
    c.Shape([px](float x, float y) { return SdBox(x, y, px, 200, 9, 150, 2); }, kWood, 2, 0, 0.3f);
  // The clip limits the awning to the top 130 rows. It must be lifted before the counter is drawn,
  // as that lies wholly below it.
  c.Clip(0, 0, float(w), 130);
  c.Shape(
      [](float x, float y) {
        float d = SdBox(x, y, 210, 56, 205, 44, 6);
        // Eleven circles, 38.2 apart from x 19 to 401, form the scalloped hem across the full
        // width of 420.
        for (int i = 0; i < 11; ++i) d = Union(d, SdCircle(x, y, 19.f + i * 38.2f, 100, 19));
        return d;
      },
      Hex(0xB03A2E), 2, 0, 0.4f);
  c.Flat(
      [](float x, float y) {
        // Adding 1000 keeps fmod's argument positive just left of the canvas and shifts the
        // pattern by 12. Cream therefore covers x up to 26, then 64 to 102, and so on every 76.
        const float stripe = std::fmod(x + 1000.f, 76.f);
        float d = SdBox(x, y, 210, 56, 203, 42, 6);
        for (int i = 0; i < 11; ++i) d = Union(d, SdCircle(x, y, 19.f + i * 38.2f, 100, 17));
        return stripe < 38.f ? d : 1.f;
      },
      Hex(0xF1E3C0), 0.95f);
  c.Unclip();
  c.Shape([](float x, float y) { return SdBox(x, y, 210, 298, 200, 54, 4); }, kWood, 2.5f, 4,
          0.25f);
  for (int i = 0; i < 4; ++i)
    c.Flat([i](float x, float y) { return SdBox(x, y, 210, 266.f + i * 24, 196, 1.2f); }, kDarkWood,
           0.8f);
  // This ledge covers the top of the counter front. Its upper edge at y 240 is where the goods
  // rest: the jar ends at 214 + 26, the potion at 222 + 18.
  c.Shape([](float x, float y) { return SdBox(x, y, 210, 246, 206, 6, 2); }, kGold, 1.5f, 0, 0.7f);
  // Goods on the counter: a jar, a shield, a coin pile, a potion.
  c.Shape([](float x, float y) { return SdBox(x, y, 80, 214, 22, 26, 8); }, Hex(0x6C7F8E), 2, 2,
          0.5f);
  c.Shape([](float x, float y) { return SdCircle(x, y, 150, 208, 30); }, Hex(0x8E3B2A), 2, 2, 0.5f);
  c.Shape([](float x, float y) { return SdCircle(x, y, 150, 208, 12); }, kGold, 1.5f, 0, 0.8f);
  // Coins are stacked from the bottom up so that each higher one covers the one below; i % 3
  // shifts them sideways, bringing the fourth back to x 282.
  for (int i = 0; i < 5; ++i)
    c.Shape([i](float x,
                float y) { return SdEllipse(x, y, 282.f + (i % 3) * 12, 234.f - i * 6, 14, 6); },
            kGold, 1.2f, 0, 0.8f);
  c.Shape(
      [](float x, float y) {
        return Union(SdCircle(x, y, 350, 222, 18), SdBox(x, y, 350, 196, 6, 12, 2));
      },
      Hex(0x3E8A5A), 2, 2, 0.7f);
  return c.Save(ui / "vendor_stall.png");
}

bool Shopkeeper(const std::filesystem::path& ui) {
  Canvas c(200, 260);
  // Body with an apron.
  c.Shape([](float x, float y) { return SdEllipse(x, y, 100, 200, 70, 70); }, Hex(0x5A6E4A), 2, 0,
          0.35f);
  c.Shape([](float x, float y) { return SdBox(x, y, 100, 215, 34, 50, 10); }, Hex(0xD9C9A0), 2, 0,
          0.3f);
  // Head, beard, hat.
  c.Shape([](float x, float y) { return SdCircle(x, y, 100, 100, 38); }, Hex(0xE0B08A), 2, 0, 0.4f);
  // Cutting the upper ellipse away leaves a crescent around the chin and keeps the face free.
  c.Shape(
      [](float x, float y) {
        return Cut(SdEllipse(x, y, 100, 126, 34, 30), SdEllipse(x, y, 100, 100, 30, 18));
      },
      Hex(0x8A5A32), 2, 0, 0.3f);
  c.Shape(
      [](float x, float y) {
        return Union(SdEllipse(x, y, 100, 70, 56, 10), SdBox(x, y, 100, 48, 30, 22, 10));
      },
      Hex(0x4A3A5A), 2, 0, 0.4f);
  c.Shape([](float x, float y) { return SdBox(x, y, 100, 62, 30, 4); }, kGold, 1, 0, 0.7f);
  // Eyes and a smile.
  for (float ex : {86.f, 114.f})
    c.Flat([ex](float x, float y) { return SdCircle(x, y, ex, 98, 3.5f); }, Hex(0x2A1A10));
  // Two equal circles 5 apart leave a crescent that is thickest at the bottom, which reads as a
  // smile.
  c.Flat([](float x,
            float y) { return Cut(SdCircle(x, y, 100, 110, 9), SdCircle(x, y, 100, 105, 9)); },
         Hex(0x6A2A1A), 0.9f);
  return c.Save(ui / "shopkeeper.png");
}

bool Glint(const std::filesystem::path& ui, const char* name, Col colour) {
  Canvas c(128, 128);
  c.Glow(64, 64, 60, colour, 0.9f);
  // Each line runs through the centre to both sides, so four lines at 45 degree steps make eight
  // rays. Even ones, upright and level, are thicker than the diagonals.
  for (int i = 0; i < 4; ++i) {
    const float a = i * 3.14159f / 4;
    c.Flat(
        [a, i](float x, float y) {
          return SdCapsule(x, y, 64 - 56 * std::cos(a), 64 - 56 * std::sin(a),
                           64 + 56 * std::cos(a), 64 + 56 * std::sin(a), i % 2 ? 1.5f : 2.5f);
        },
        Hex(0xFFF4C8), 0.8f);
  }
  return c.Save(ui / (std::string(name) + ".png"));
}

}  // namespace

bool VendorArt(const std::filesystem::path& contentDir) {
  const auto ui = contentDir / "ui";
  // The chain stops at the first failure, leaving the pictures already written in place, and a
  // single message names the folder.
  const bool ok = ItemWindow(ui) && Counter(ui) && DropTile(ui, "drop_tile", kGold) &&
                  DropTile(ui, "drop_tile_consumable", Hex(0x6FB07A)) && Stall(ui) &&
                  Shopkeeper(ui) && Glint(ui, "vfx_buy", Hex(0xF5C85A)) &&
                  Glint(ui, "vfx_sell", Hex(0x9AD8F0));
  if (!ok)
    std::fprintf(stderr, "velmora-artgen: cannot write the vendor pictures to %s\n", ui.c_str());
  return ok;
}

}  // namespace artgen
