/*
 * Loads the realm's JSON content and checks both sides of the loader: the shipped seed must load
 * and hold together across files, and damaged content must be refused with an error that names the
 * place. For the damaged side, a test copies the seed into a temp folder, changes one piece of
 * text or removes a file, and then calls LoadContent on the copy. The resulting ContentError is
 * compared by file, field or entry. The shipped files themselves are only read, but the edits
 * search for exact text in them, so changing the seed's values or layout can break these tests.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TempFolder.h"
#include "realm/game/Content.h"

namespace fs = std::filesystem;
using realm::game::ContentError;
using realm::game::LoadContent;

namespace {

const fs::path kSeed = fs::path(VELMORA_SOURCE_DIR) / "realm" / "data";

// A copy of the seed content in a fresh temp folder, one file of which the test rewrites.
class ContentCopy {
 public:
  // Only JSON files directly in the seed folder are copied; the iterator does not descend into
  // subfolders.
  ContentCopy() {
    for (const auto& e : fs::directory_iterator(kSeed))
      if (e.path().extension() == ".json")
        fs::copy_file(e.path(), folder_.path() / e.path().filename());
  }
  const fs::path& dir() const { return folder_.path(); }

  // Replaces the first occurrence of `from` in the file; fails the test when it is absent.
  void Replace(const std::string& file, const std::string& from, const std::string& to) {
    std::ifstream in(folder_.path() / file);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    const auto at = text.find(from);
    // A failed ASSERT leaves only this function, not the calling test. The test is marked as
    // failed but goes on with the file unchanged, so it then also reports that the content loaded.
    ASSERT_NE(at, std::string::npos) << from << " not in " << file;
    text.replace(at, from.size(), to);
    // The temporary stream closes at the end of this statement, so the new text is on disk before
    // LoadContent reads it.
    std::ofstream(folder_.path() / file, std::ios::trunc) << text;
  }

 private:
  velmora_test::TempFolder folder_;
};

}  // namespace

TEST(Content, SeedContentLoadsAndHoldsAPlayableWorld) {
  const auto c = LoadContent(kSeed);
  EXPECT_GE(c.levels.size(), 10u);
  EXPECT_EQ(c.levels.front().level, 1);
  EXPECT_EQ(c.branches.size(), 8u);
  EXPECT_EQ(c.branches[0].name, "Knight");
  EXPECT_EQ(c.branches[7].name, "Frost Mage");
  for (int v = 1; v <= 4; ++v) EXPECT_TRUE(c.vendors.contains(v)) << v;
  // Every item type of the wire enumeration has at least one template.
  for (int type = 0; type <= 11; ++type) {
    // Types 0 to 11 are looked for here; type 12, the consumables, is covered through the potions
    // further down.
    bool found = false;
    for (const auto& [id, t] : c.items) found = found || t.itemType == type;
    EXPECT_TRUE(found) << "item type " << type;
  }
  // The first castle has id 1: the castle screen picks vendors 1 and 2 by that id.
  const auto* first = c.FindTile(1);
  // The pointer is read on the next line, so a missing tile has to end the test here.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->type, 0);
  EXPECT_TRUE(c.map.Contains(c.map.startX, c.map.startY));
  EXPECT_FALSE(c.start.equipped.empty());
  EXPECT_FALSE(c.start.items.empty());
  // Potions and elixirs at several levels, each a bag item a vendor sells.
  int potions = 0, elixirs = 0;
  for (const auto& [id, p] : c.potions) {
    // A potion's id must also lead to an item template, because it is carried in the bag and sold
    // like other items.
    const auto* t = c.Item(id);
    ASSERT_NE(t, nullptr) << id;
    EXPECT_EQ(t->itemType, 12) << "CONSUMABLE";
    EXPECT_GT(p.cooldown, 0) << id;
    (p.buff ? elixirs : potions) += 1;
    bool sold = false;
    for (const auto& [v, vendor] : c.vendors)
      sold = sold || std::find(vendor.items.begin(), vendor.items.end(), id) != vendor.items.end();
    EXPECT_TRUE(sold) << "no vendor sells " << id;
  }
  EXPECT_GE(potions, 4);
  EXPECT_GE(elixirs, 4);
}

// One row is one edit that has to make loading fail. The text to replace must occur in the named
// file, and only its first occurrence changes, so it has to be specific enough to hit the intended
// entry.
struct BrokenCase {
  const char* name;
  const char* file;
  const char* from;
  const char* to;
  // A nested field is given with its path, as in "bonuses.atack". It is empty for JSON that does
  // not parse, where no field can be named.
  const char* field;  // the field the error must name
};

class BrokenContent : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenContent, IsRefusedNamingFileEntryAndField) {
  const auto& p = GetParam();
  ContentCopy copy;
  copy.Replace(p.file, p.from, p.to);
  // Only a ContentError is caught. Another exception type would escape and fail the test, so the
  // loader has to report these faults in its own error type.
  try {
    LoadContent(copy.dir());
    FAIL() << "loaded broken content";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.file(), p.file) << e.what();
    EXPECT_EQ(e.field(), p.field) << e.what();
    EXPECT_NE(std::string(e.what()).find(p.file), std::string::npos) << e.what();
  }
}

// Several rows keep the JSON valid and break a rule between values: turning level 2 into 3 leaves
// a gap after 1, and giving a potion the id 1001 collides with an item. The last argument makes
// the row's name the test's name, so names must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenContent,
    testing::Values(
        BrokenCase{"UnknownItemType", "items.json", "\"itemType\": \"RIGHT_HAND\"",
                   "\"itemType\": \"RIGHTHAND\"", "itemType"},
        BrokenCase{"PriceNotANumber", "items.json", "\"price\": 20", "\"price\": \"20\"", "price"},
        BrokenCase{"UnknownBonus", "items.json", "\"attack\": 3", "\"atack\": 3", "bonuses.atack"},
        BrokenCase{"VendorSellsUnknownItem", "vendors.json", "1001,", "999999,", "items"},
        BrokenCase{"TileOffTheMap", "world.json", "\"x\": -5,\n      \"y\": -2",
                   "\"x\": 500,\n      \"y\": -2", "x"},
        BrokenCase{"TileWithUnknownMonster", "world.json", "\"monsters\": [\n        1\n      ]",
                   "\"monsters\": [\n        77\n      ]", "monsters"},
        BrokenCase{"LevelGap", "heroes.json", "\"level\": 2", "\"level\": 3", "level"},
        BrokenCase{"DropChanceAboveOne", "monsters.json", "\"chance\": 0.9", "\"chance\": 9",
                   "chance"},
        BrokenCase{"MonsterWithUnknownSkill", "monsters.json",
                   "\"skills\": [\n        301\n      ]", "\"skills\": [\n        9999\n      ]",
                   "skills"},
        BrokenCase{"SkillWithoutName", "skills.json", "\"name\": \"Shield Wall\"", "\"name\": \"\"",
                   "name"},
        BrokenCase{"AvatarWithUnknownSkin", "avatars.json", "\"skinId\": 1", "\"skinId\": 99",
                   "skinId"},
        BrokenCase{"EventRewardUnknownItem", "events.json", "\"item\": 1202", "\"item\": 4242",
                   "item"},
        BrokenCase{"EventCountingLoginsWithABattleKind", "events.json",
                   "\"kind\": \"NONE\",\n      \"counts\": \"LOGINS\"",
                   "\"kind\": \"NPC_WIN\",\n      \"counts\": \"LOGINS\"", "counts"},
        BrokenCase{"EventCountingAnUnknownThing", "events.json", "\"counts\": \"LOGINS\"",
                   "\"counts\": \"SPELLS\"", "counts"},
        BrokenCase{"EventCountingAnUnknownItem", "events.json", "\"item\": 1504", "\"item\": 4242",
                   "item"},
        BrokenCase{"ItemFilterOnAnEventCountingLogins", "events.json",
                   "\"counts\": \"ITEMS_BOUGHT\",\n      \"item\": 1504",
                   "\"counts\": \"LOGINS\",\n      \"item\": 1504", "item"},
        BrokenCase{"PotionWithoutEffect", "potions.json", "\"restores\": {\"HP\": 60}",
                   "\"restores\": {}", "restores"},
        BrokenCase{"ElixirThatHeals", "potions.json", "\"kind\": \"ELIXIR\"",
                   "\"kind\": \"POTION\"", "restores"},
        BrokenCase{"PotionOfAnotherKind", "potions.json", "\"kind\": \"POTION\"",
                   "\"kind\": \"SWORD\"", "kind"},
        BrokenCase{"PotionSharingAnItemId", "potions.json", "\"id\": 3001", "\"id\": 1001", "id"},
        BrokenCase{"PotionWithoutCooldown", "potions.json", "\"cooldown\": 20", "\"cooldown\": 0",
                   "cooldown"},
        BrokenCase{"InvalidJson", "mail.json", "{", "{{", ""}),
    [](const auto& info) { return info.param.name; });

TEST(Content, ErrorNamesTheEntryById) {
  ContentCopy copy;
  // The first item with MAGIC quality is the one damaged, and the id expected below is that
  // item's. Putting another MAGIC item ahead of it in the seed would change the id.
  copy.Replace("items.json", "\"quality\": \"MAGIC\"", "\"quality\": \"SHINY\"");
  try {
    LoadContent(copy.dir());
    FAIL();
  } catch (const ContentError& e) {
    EXPECT_NE(e.entry().find("(id 1004)"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("SHINY"), std::string::npos) << e.what();
  }
}

TEST(Content, MissingFileIsNamed) {
  ContentCopy copy;
  // The file is removed from the copy, so the seed folder stays whole for the other tests.
  fs::remove(copy.dir() / "vendors.json");
  try {
    LoadContent(copy.dir());
    FAIL();
  } catch (const ContentError& e) {
    EXPECT_EQ(e.file(), "vendors.json");
  }
}
