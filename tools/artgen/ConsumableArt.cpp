/*
 * Turns the potion list into flask and buff pictures, and separately paints the parts of the
 * quick-slot bar. PotionPictures reads the JSON, picks a liquid colour for each entry and passes
 * it to both Flask and BuffIcon, so an elixir and its buff match. Entry ids seed the random
 * details, which makes repeated runs give the same pictures. ConsumableArt needs no input data and
 * writes fixed shapes. Both carry on after a failed save and report it in their result.
 */
#include "ConsumableArt.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Canvas.h"

namespace artgen {

namespace {

const Col kGold = Hex(0xD6B060);
const Col kInk = Hex(0x2A2118);

// Not the palette of QualityColour: UNIQUE, for one, is gold here and green there. Unknown names
// get the plain rim.
Col QualityRim(const std::string& q) {
  if (q == "MAGIC") return Hex(0x5b8fe0);
  if (q == "UNIQUE") return Hex(0xc89a2e);
  if (q == "LEGENDARY") return Hex(0xe06a1e);
  if (q == "EPIC") return Hex(0xa04ad8);
  return Hex(0x9a8a70);
}

// What the flask holds: red for health, blue for mana, violet for both; an elixir by its stat.
Col Liquid(const rapidjson::Value& p) {
  // The buff is looked at first, so an entry that also restores something is still coloured by its
  // stat. The stat must be a string.
  if (p.HasMember("buff") && p["buff"].IsObject() && p["buff"].HasMember("stat")) {
    const std::string stat = p["buff"]["stat"].GetString();
    if (stat == "ATTACK") return Hex(0xd8742a);
    if (stat == "ARMOR") return Hex(0x8d9aa6);
    if (stat == "EVASION") return Hex(0x4fc27a);
    if (stat == "M_ATTACK") return Hex(0x7a5cff);
    if (stat == "HP") return Hex(0xf0c040);
    return Hex(0x40c0c0);
  }
  const bool hp = p.HasMember("restores") && p["restores"].HasMember("HP");
  const bool mp = p.HasMember("restores") && p["restores"].HasMember("MP");
  if (hp && mp) return Hex(0xb04adf);
  // An entry that restores neither falls through to red.
  return mp ? Hex(0x3a7be0) : Hex(0xd0302a);
}

// A potion is a round flask; an elixir a tall one. `size` 0..1 grows the flask with its level.
Canvas Flask(bool elixir, Col liquid, Col rim, float size, int seed) {
  Canvas c(96, 96);
  IconSlot(c, rim, 0.45f);
  const float r = 16 + 8 * size;
  const float cy = 60;
  if (elixir) {
    const float hw = 10 + 5 * size;
    c.Shape(
        [&](float x, float y) {
          return Union(SdBox(x, y, 48, cy - 4, hw, 22, 6), SdBox(x, y, 48, 26, 6, 9, 2));
        },
        Hex(0xd8ecf2), 2, 4, 0.9f);
    // Both keeps only what lies below y = 44, which gives a level surface with air above it in a
    // body that starts at 34. The 3 pixels taken off the half width leave the glass showing at the
    // sides.
    c.Shape([&](float x, float y) { return Both(SdBox(x, y, 48, cy - 4, hw - 3, 19, 4), 44 - y); },
            liquid, 0, 0, 0.35f);
  } else {
    c.Shape(
        [&](float x, float y) {
          return Union(SdCircle(x, y, 48, cy, r), SdBox(x, y, 48, cy - r - 6, 6, 9, 2));
        },
        Hex(0xd8ecf2), 2, 4, 0.9f);
    c.Shape(
        [&](float x, float y) { return Both(SdCircle(x, y, 48, cy, r - 3), cy - r * 0.3f - y); },
        liquid, 0, 0, 0.35f);
  }
  // Cork, bubbles, and the glow of what it holds.
  c.Shape([&](float x, float y) { return SdBox(x, y, 48, elixir ? 15 : cy - r - 15, 8, 4, 1); },
          Hex(0x7a5230), 2);
  Rng rng(static_cast<std::uint32_t>(seed));
  for (int i = 0; i < 3; ++i) {
    // The draws come in this order for each bubble; reordering them would change the existing
    // pictures.
    const float bx = 48 + rng.Range(-8, 8), by = cy + rng.Range(-4, 10), br = rng.Range(1.5f, 3);
    c.Flat([&](float x, float y) { return SdCircle(x, y, bx, by, br); }, {1, 1, 1}, 0.55f);
  }
  c.Glow(48, cy, 30, liquid, 0.35f);
  c.Flat([&](float x, float y) { return SdCapsule(x, y, 40, cy - 8, 38, cy + 2, 2); }, {1, 1, 1},
         0.5f);
  return c;
}

// The buff icon of an elixir: its liquid's colour behind a rising arrow.
Canvas BuffIcon(Col liquid, int seed) {
  Canvas c(96, 96);
  c.Fill([&](float x, float y) {
    const float n = Fbm(x / 24, y / 24, seed);
    // The middle is clamped to the bright tone even without noise. A corner falls to about 0.07
    // before the noise is added, which makes the fade uneven.
    return Mix(Scale(liquid, 0.2f), Scale(liquid, 0.8f),
               std::clamp(1.2f - std::hypot(x - 48, y - 48) / 60 + n * 0.3f, 0.f, 1.f));
  });
  c.Shape(
      [](float x, float y) {
        return Union(SdTriangle(x, y, 48, 16, 24, 46, 72, 46), SdBox(x, y, 48, 62, 10, 18, 2));
      },
      Mix(liquid, {1, 1, 1}, 0.6f), 2, 3, 0.6f);
  // Negated boxes fill from the canvas edge inward: gold for 3 pixels, then ink for 6, which also
  // tones down the gold.
  c.Flat([](float x, float y) { return -SdBox(x, y, 48, 48, 45, 45, 8); }, kGold, 0.8f);
  c.Flat([](float x, float y) { return -SdBox(x, y, 48, 48, 42, 42, 7); }, kInk, 0.5f);
  return c;
}

bool ReadJson(const std::filesystem::path& file, rapidjson::Document& doc) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  doc.Parse(all.str().c_str());
  // The stream is tested as well, so a file that did not open counts as unreadable. The root must
  // be an object, which lets callers use HasMember at once.
  return in && !doc.HasParseError() && doc.IsObject();
}

bool WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Flushing before the test brings out write errors that would otherwise wait in the buffer.
  return static_cast<bool>(out.flush());
}

}  // namespace

bool PotionPictures(const std::filesystem::path& seedDir, const std::filesystem::path& itemsDir,
                    const std::filesystem::path& skillsDir) {
  rapidjson::Document doc;
  // No potion list means nothing to draw, which is not an error.
  if (!std::filesystem::exists(seedDir / "potions.json")) return true;
  // The order matters: HasMember may run only once ReadJson has confirmed an object.
  if (!ReadJson(seedDir / "potions.json", doc) || !doc.HasMember("potions") ||
      !doc["potions"].IsArray()) {
    std::fprintf(stderr, "velmora-artgen: cannot read %s\n", (seedDir / "potions.json").c_str());
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(itemsDir, ec);
  std::filesystem::create_directories(skillsDir, ec);
  bool ok = true;
  for (const auto& p : doc["potions"].GetArray()) {
    // Entries without an integer id are skipped and do not make the result false, as the id names
    // the file.
    if (!p.IsObject() || !p.HasMember("id") || !p["id"].IsInt()) continue;
    const int id = p["id"].GetInt();
    // If present, kind and quality must be strings, since GetString does not convert.
    const bool elixir = p.HasMember("kind") && std::string(p["kind"].GetString()) == "ELIXIR";
    const std::string quality = p.HasMember("quality") ? p["quality"].GetString() : "NORMAL";
    const int lvl = p.HasMember("lvl") && p["lvl"].IsInt() ? p["lvl"].GetInt() : 1;
    const Col liquid = Liquid(p);
    // Level 6 gives size 0.5 and so a round flask of radius 20; from level 12 on the size stays at
    // its largest.
    ok &= Flask(elixir, liquid, QualityRim(quality), std::clamp(lvl / 12.f, 0.f, 1.f), id)
              .Save(itemsDir / (std::to_string(id) + ".png"));
    // An entry of kind ELIXIR must have a buff object, as it is read here without a check. Without
    // an integer iconId only the flask is drawn.
    if (elixir && p["buff"].HasMember("iconId") && p["buff"]["iconId"].IsInt()) {
      const int icon = p["buff"]["iconId"].GetInt();
      ok &= BuffIcon(liquid, icon).Save(skillsDir / (std::to_string(icon) + ".png"));
    }
  }
  return ok;
}

bool ConsumableArt(const std::filesystem::path& contentDir) {
  const auto ui = contentDir / "ui";
  std::error_code ec;
  std::filesystem::create_directories(ui, ec);
  bool ok = true;
  {
    // The bar: dark wood under a gold rim, nine-sliced.
    Canvas c(128, 64);
    c.Shape([](float x, float y) { return SdBox(x, y, 64, 32, 61, 29, 14); }, Hex(0x4a3520), 2, 3,
            0.4f);
    c.Flat(
        [](float x, float y) {
          // The inner box is 4 pixels smaller on each side, which leaves a gold line of that
          // width.
          return Cut(SdBox(x, y, 64, 32, 59, 27, 13), SdBox(x, y, 64, 32, 55, 23, 11));
        },
        kGold, 0.9f);
    // The border description is written only if the picture was saved. The bar's corner curves end
    // 17 pixels in, within the 20-pixel border, so stretching the middle does not distort them.
    ok &= c.Save(ui / "quick_bar.png") &&
          WriteText(ui / "quick_bar.sprite.json", "{\"border\": [20, 20, 20, 20]}\n");
  }
  {
    Canvas c(96, 96);
    c.Shape([](float x, float y) { return SdBox(x, y, 48, 48, 45, 45, 12); }, Hex(0x8A6A36), 2, 0,
            0.5f);
    // Leaves 6 pixels of the lighter box visible as the slot's frame.
    c.Shape([](float x, float y) { return SdBox(x, y, 48, 48, 39, 39, 9); }, Hex(0x1e1812), 1, 0,
            0.1f);
    c.Glow(48, 48, 34, Hex(0x6a4a20), 0.25f);
    ok &= c.Save(ui / "quick_slot.png");
  }
  {
    // A plain shade with rounded corners; the view's fill cuts it from the bottom up.
    Canvas c(96, 96);
    // On a canvas the size of the slot's, the shade reaches 3 pixels past the dark inside, so no
    // bright gap shows at the frame.
    c.Flat([](float x, float y) { return SdBox(x, y, 48, 48, 42, 42, 9); }, Hex(0x0c0a08), 0.8f);
    ok &= c.Save(ui / "cooldown_mask.png");
  }
  if (!ok)
    std::fprintf(stderr, "velmora-artgen: cannot write the quick-slot pictures to %s\n",
                 ui.c_str());
  return ok;
}

}  // namespace artgen
