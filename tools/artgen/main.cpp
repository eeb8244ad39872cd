// velmora-artgen: draws and synthesises the game's pictures and sounds from the realm's seed data,
// so the art is reproducible and nothing is downloaded.
//   velmora-artgen REALM_DATA_DIR BUNDLE_SOURCES_DIR RESOURCES_DIR [PREVIEW_PNG]
// BUNDLE_SOURCES_DIR receives one folder per bundle: items/ (a picture per item template and
// consumable icon), skills/ (a picture per skill icon) and sound/ (sounds and music under
// assets/resources/sound/...). RESOURCES_DIR receives the built-in resources: Avatars/, Skins/
// (figures, idle frames, their animator), Background/ and Effects/. PREVIEW_PNG, when given,
// receives one sheet showing a sample of everything drawn, for a quick look at the art.
//   velmora-artgen --world CONTENT_DIR REALM_DATA_DIR [SHEET_PNG]
// draws the world map's tiles and figures into CONTENT_DIR/world/map and lays the map layers of
// the world scene out from the realm's world.json (see WorldArt.h); its output is committed.
//   velmora-artgen --inventory CONTENT_DIR
// draws the inventory's cell frames, worn-slot silhouettes and drag glow (see InventoryArt.h).
//   velmora-artgen --rewards CONTENT_DIR
// draws the chests, reward icons, calendar cards and premium crown (see RewardsArt.h).
//   velmora-artgen --consumables CONTENT_DIR
// draws the battle screen's quick-slot bar, slot frame and cooldown shade (see ConsumableArt.h).
#include <rapidjson/document.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "BattleArt.h"
#include "BattleFlowArt.h"
#include "CharacterArt.h"
#include "ConsumableArt.h"
#include "Figures.h"
#include "InventoryArt.h"
#include "Pictures.h"
#include "RewardsArt.h"
#include "SocialArt.h"
#include "Sounds.h"
#include "VendorArt.h"
#include "WorldArt.h"

namespace fs = std::filesystem;
using namespace artgen;

namespace {

// The music of every screen: Auth 0, Castle 1, Battle 2-5, World 7-14; the battle result's
// victory 6 and defeat 15.
constexpr int kMusicIds = 16;
constexpr float kMusicSeconds = 8.f;
// Button click sounds.
constexpr int kClickSounds = 4;

bool Load(const fs::path& file, rapidjson::Document& doc) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  doc.Parse(all.str().c_str());
  if (!in || doc.HasParseError() || !doc.IsObject()) {
    std::fprintf(stderr, "velmora-artgen: cannot read %s\n", file.c_str());
    return false;
  }
  return true;
}

std::string Str(const rapidjson::Value& v, const char* key) {
  return v.HasMember(key) && v[key].IsString() ? v[key].GetString() : "";
}
int Int(const rapidjson::Value& v, const char* key) {
  return v.HasMember(key) && v[key].IsInt() ? v[key].GetInt() : 0;
}

bool WriteFile(const fs::path& file, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) {
    std::fprintf(stderr, "velmora-artgen: cannot write %s\n", file.c_str());
    return false;
  }
  return true;
}

struct Seed {
  rapidjson::Document items, consumables, skills, avatars, monsters, world;
};

bool ReadSeed(const fs::path& dir, Seed& s) {
  return Load(dir / "items.json", s.items) && Load(dir / "consumables.json", s.consumables) &&
         Load(dir / "skills.json", s.skills) && Load(dir / "avatars.json", s.avatars) &&
         Load(dir / "monsters.json", s.monsters) && Load(dir / "world.json", s.world);
}

bool ItemPictures(const Seed& s, const fs::path& out) {
  bool ok = true;
  for (const auto& it : s.items["items"].GetArray()) {
    ItemLook look{Int(it, "id"), Str(it, "itemType"), Str(it, "kind"), Str(it, "quality")};
    ok &= ItemIcon(look).Save(out / (std::to_string(look.id) + ".png"));
  }
  for (const auto& c : s.consumables["consumables"].GetArray()) {
    const int icon = Int(c, "iconId");
    ok &= ConsumableIcon(icon, Str(c, "consumablesType"), Str(c, "quality"))
              .Save(out / (std::to_string(icon) + ".png"));
  }
  return ok;
}

bool SkillPictures(const Seed& s, const fs::path& out) {
  bool ok = true;
  for (const auto& branch : s.skills["branches"].GetArray()) {
    for (const auto& sk : branch["skills"].GetArray()) {
      SkillLook look{Int(sk, "iconId"), Int(branch, "id"), Str(sk, "kind"), Str(sk, "damageType")};
      ok &= SkillIcon(look).Save(out / (std::to_string(look.iconId) + ".png"));
    }
  }
  return ok;
}

bool SoundFiles(const Seed& s, const fs::path& out) {
  const fs::path root = out / "assets/resources/sound";
  bool ok = true;
  for (int id = 0; id <= kClickSounds; ++id)
    ok &= WriteFile(root / "sound" / (std::to_string(id) + ".wav"), SoundWav(SoundKind::Click, id));
  // Effects after the clicks: 5 level-up, 6 coins, 7 a chest opening.
  ok &= WriteFile(root / "sound" / "5.wav", SoundWav(SoundKind::LevelUp, 5));
  ok &= WriteFile(root / "sound" / "6.wav", SoundWav(SoundKind::Coins, 6));
  ok &= WriteFile(root / "sound" / "7.wav", SoundWav(SoundKind::Chest, 7));
  const std::pair<const char*, SoundKind> battle[] = {{"attackSound", SoundKind::Attack},
                                                      {"hurtSound", SoundKind::Hurt},
                                                      {"blockSound", SoundKind::Block},
                                                      {"parrySound", SoundKind::Parry},
                                                      {"evasionSound", SoundKind::Evasion}};
  for (const auto& skin : s.avatars["skins"].GetArray()) {
    for (const auto& [key, kind] : battle) {
      const int id = Int(skin["sounds"], key);
      ok &= WriteFile(root / "battle" / (std::to_string(id) + ".wav"), SoundWav(kind, id));
    }
  }
  std::set<int> spells;
  for (const auto& branch : s.skills["branches"].GetArray())
    for (const auto& sk : branch["skills"].GetArray()) spells.insert(Int(sk, "skillSound"));
  for (int id : spells)
    ok &= WriteFile(root / "spell" / (std::to_string(id) + ".wav"), SoundWav(SoundKind::Spell, id));
  for (int id = 0; id < kMusicIds; ++id)
    ok &= WriteFile(root / "music" / (std::to_string(id) + ".mp3"), MusicWav(id, kMusicSeconds));
  return ok;
}

std::string FigureDescriptor(bool monster) {
  return std::string(
             R"({"pixelsPerUnit": 100, "pivot": [0.5, 0.05], "sortingLayer": "Characters",)") +
         R"( "controller": "Figure", "components": [)" +
         (monster ? R"("MonsterFigure")" : R"("CharacterSprite")") + "]}\n";
}

bool Resources(const Seed& s, const fs::path& out) {
  bool ok = true;
  std::set<int> heroSkins, monsters, avatars;
  for (const auto& skin : s.avatars["skins"].GetArray()) heroSkins.insert(Int(skin, "id"));
  for (const auto& a : s.avatars["avatars"].GetArray()) avatars.insert(Int(a, "id"));
  for (const auto& m : s.monsters["monsters"].GetArray()) monsters.insert(Int(m, "avatarId"));
  auto figure = [&](int id, bool monster) {
    const std::string n = std::to_string(id);
    ok &= Figure(id).Save(out / "Skins" / (n + ".png"));
    ok &= WriteFile(out / "Skins" / (n + ".json"), FigureDescriptor(monster));
    ok &= IdleStrip(id).Save(out / "Skins" / ("Idle" + n + ".png"));
    ok &= Portrait(id).Save(out / "Avatars" / (n + ".png"));
  };
  for (int id : heroSkins) figure(id, false);
  for (int id : monsters) figure(id, true);
  for (int id : avatars)
    if (!heroSkins.count(id))
      ok &= Portrait(id).Save(out / "Avatars" / (std::to_string(id) + ".png"));
  ok &= BattleArt(heroSkins, monsters, out);
  ok &= WalkFrames(heroSkins, out / "Skins");
  ok &= BattleFlowArt(out);
  ok &= WriteFile(out / "Skins" / "Figure.animator.json", FigureController());
  for (const auto& tile : s.world["tiles"].GetArray()) {
    const int id = Int(tile, "backgroundId");
    int type = Int(tile, "type");
    const std::string t = Str(tile, "type");
    if (t == "castle" || t == "CASTLE")
      type = 0;
    else if (t == "vendor" || t == "VENDOR")
      type = 1;
    else if (!t.empty())
      type = 2;
    ok &= Background(id, type).Save(out / "Background" / (std::to_string(id) + ".png"));
  }
  // Effects shown on the enemy by a magic skill fly at it.
  std::set<int> effects, missiles;
  for (const auto& branch : s.skills["branches"].GetArray())
    for (const auto& sk : branch["skills"].GetArray()) {
      effects.insert(Int(sk, "animationIdOnPlayer"));
      effects.insert(Int(sk, "animationIdOnEnemy"));
      if (Str(sk, "damageType") == "MAGIC") missiles.insert(Int(sk, "animationIdOnEnemy"));
    }
  effects.erase(0);  // 0 shows nothing
  for (int id : effects) {
    const std::string n = std::to_string(id);
    ok &= Effect(id).Save(out / "Effects" / (n + ".png"));
    const std::string components =
        missiles.count(id) ? R"(["EffectPosition", "MagicBall"])" : R"(["EffectPosition"])";
    ok &= WriteFile(
        out / "Effects" / (n + ".json"),
        R"({"pixelsPerUnit": 100, "sortingLayer": "Effects", "components": )" + components + "}\n");
  }
  return ok;
}

// Pastes the picture at (x, y) of the sheet; one taller than maxHeight is shrunk to fit.
void Paste(Canvas& sheet, const fs::path& file, int x, int y, int maxHeight = 0) {
  std::string error;
  auto b = engine::gfx::Bitmap::Load(file, &error);
  if (!b) return;
  const float k = maxHeight > 0 && b->height() > maxHeight ? float(b->height()) / maxHeight : 1.f;
  const int w = static_cast<int>(b->width() / k), h = static_cast<int>(b->height() / k);
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      const auto c = engine::gfx::Unpremultiply(b->at(int(px * k), int(py * k)));
      sheet.Blend(x + px, y + py, {c.r / 255.f, c.g / 255.f, c.b / 255.f}, c.a / 255.f);
    }
}

bool Preview(const fs::path& bundles, const fs::path& resources, const fs::path& out) {
  Canvas sheet(1280, 760);
  sheet.Fill([](float, float y) { return Mix(Hex(0x201a24), Hex(0x0e0c10), y / 760); });
  const int items[] = {1002, 1004, 1007, 1008, 1102, 1103, 1105, 1106, 1201, 1203, 1303,
                       1304, 1403, 1504, 1602, 1702, 1902, 2102, 1,    2,    3,    4};
  int i = 0;
  for (int id : items)
    Paste(sheet, bundles / "items" / (std::to_string(id) + ".png"), 8 + (i % 11) * 100,
          8 + (i / 11) * 100),
        ++i;
  i = 0;
  for (int id : {101, 102, 201, 203, 303, 402, 502, 601, 603, 703, 802})
    Paste(sheet, bundles / "skills" / (std::to_string(id) + ".png"), 8 + (i++) * 100, 212);
  i = 0;
  for (int id : {1, 2, 5, 8, 101, 102, 103, 201})
    Paste(sheet, resources / "Skins" / (std::to_string(id) + ".png"), 8 + (i++) * 158, 312, 240);
  Paste(sheet, resources / "Background/1.png", 8, 560);
  i = 0;
  for (int id : {1, 2, 101, 203})
    Paste(sheet, resources / "Avatars" / (std::to_string(id) + ".png"), 656 + (i++) * 132, 560);
  Paste(sheet, resources / "Effects/3.png", 1140, 560);
  return sheet.Save(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--character")
    return artgen::CharacterArt(argv[2]) ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "--inventory") return InventoryArt(argv[2]) ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "--social") return SocialArt(argv[2]) ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "--rewards") return RewardsArt(argv[2]) ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "--vendor") return VendorArt(argv[2]) ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "--consumables") return ConsumableArt(argv[2]) ? 0 : 1;
  if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--world")
    return WorldArt(argv[2], argv[3], argc == 5 ? argv[4] : "") ? 0 : 1;
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr,
                 "usage: velmora-artgen REALM_DATA_DIR BUNDLE_SOURCES_DIR RESOURCES_DIR "
                 "[PREVIEW_PNG]\n");
    return 2;
  }
  Seed seed;
  if (!ReadSeed(argv[1], seed)) return 1;
  const fs::path bundles = argv[2], resources = argv[3];
  const bool ok = ItemPictures(seed, bundles / "items") &&
                  PotionPictures(argv[1], bundles / "items", bundles / "skills") &&
                  SkillPictures(seed, bundles / "skills") && SoundFiles(seed, bundles / "sound") &&
                  Resources(seed, resources);
  if (ok && argc == 5) return Preview(bundles, resources, argv[4]) ? 0 : 1;
  return ok ? 0 : 1;
}
