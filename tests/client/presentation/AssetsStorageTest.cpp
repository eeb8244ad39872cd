/*
 * Checks the lookups of AssetsStorage by id: sprites, sounds, music, backgrounds, portraits,
 * battle figures and effects. Item, skill and sound lookups read bundles held in static fields of
 * AssetsStorage, which tests share, so the fixture empties them before and after each test and a
 * test opens the built bundles itself when it needs them. Figures, effects and portraits are
 * fetched with no bundle open. Two tests also read the realm's seed data and ask for the ids it
 * names, so a data entry without its asset fails here.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <set>
#include <sstream>

#include "client/presentation/AssetsStorage.h"
#include "client/presentation/PresentationComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Image.h"
#include "engine/world/Animator.h"
#include "realm/testkit/Files.h"
#include "realm/testkit/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

using realm::testkit::ReadAll;

// Parse copies the strings into the document's own allocator, so the temporary text that ReadAll
// returns may end with the statement. The path starts at the source tree, not the working
// directory, so the tests can run from anywhere.
rapidjson::Document Seed(const char* file) {
  rapidjson::Document d;
  d.Parse(ReadAll(fs::path(VELMORA_SOURCE_DIR) / "realm/data" / file).c_str());
  return d;
}

// A failed load is recorded with its reason, but the null bundle is still returned and the test
// goes on, so later lookups in the same test fail as well.
AssetsStorage::Bundle Built(const char* path) {
  std::string error;
  auto b = engine::assets::AssetBundle::LoadFromFile(
      fs::path(VELMORA_BINARY_DIR) / "generated/store" / path, &error);
  EXPECT_TRUE(b) << error;
  return b;
}

// The generated resources and, where a test opens them, the built bundles.
class AssetsStorageTest : public ::testing::Test {
 protected:
  // The engine member is built before this body runs, so components are registered while an engine
  // exists. Settings are cleared because they too outlive a single test.
  AssetsStorageTest() {
    engine::Settings::Clear();
    RegisterPresentationComponents();
    AssetsStorage::UnloadAll();
  }
  // The body of a destructor runs before the members are destroyed, so the bundles are released
  // while the engine is still alive.
  ~AssetsStorageTest() override { AssetsStorage::UnloadAll(); }

  // Fills the static fields directly, without the loading screen or its manifest checks. The
  // folder spelling has to match the one under generated/store.
  void OpenBuiltBundles() {
    AssetsStorage::items = Built("Itmes/items");
    AssetsStorage::sound = Built("Sound/sound");
    AssetsStorage::skills = Built("Skills/skills");
  }

  engine::Engine engine;
};

// The same call, GetMusic(7), is made on both sides of opening the bundles: null before, a clip
// named "7" after. A lookup with no bundle therefore has to return null rather than fail.
TEST_F(AssetsStorageTest, SoundsAndMusicAreSilentBeforeTheSoundBundle) {
  EXPECT_EQ(AssetsStorage::GetMusic(7), nullptr);
  EXPECT_EQ(AssetsStorage::GetSound("1"), nullptr);
  EXPECT_EQ(AssetsStorage::GetBattleSound("110"), nullptr);
  EXPECT_EQ(AssetsStorage::GetItemSprite("1001"), nullptr);
  OpenBuiltBundles();
  auto music = AssetsStorage::GetMusic(7);
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->name(), "7") << "music is compared by the id's decimal text";
  EXPECT_GT(music->length(), 1.f);
}

TEST_F(AssetsStorageTest, EffectZeroShowsNothingAndRecordsTheCrashLogKey) {
  realm::testkit::TempDir dir;
  engine::log::Init(dir.path());
  EXPECT_EQ(AssetsStorage::GetEffect(0, true, nullptr), nullptr);
  EXPECT_EQ(AssetsStorage::GetEffect(424242, false, nullptr), nullptr);
  // The log is shut down before its file is read, so the entries of both calls are on disk by
  // then. Effect 0 and the unknown 424242 both return null but are told apart by what they record.
  engine::log::Shutdown();
  const std::string crashLog = ReadAll(dir.path() / "crashlog.jsonl");
  EXPECT_NE(crashLog.find(R"("key":"GetEffect")"), std::string::npos) << crashLog;
  EXPECT_NE(crashLog.find(R"("value":"0")"), std::string::npos) << crashLog;
  EXPECT_NE(crashLog.find(R"("what":"Error on initiate effect: 424242")"), std::string::npos)
      << crashLog;
}

TEST_F(AssetsStorageTest, IdsThatAreNotPlainNamesFindNothing) {
  OpenBuiltBundles();
  engine::GameObject& parent = engine::GameObject::Create("Parent");
  // The list mixes an empty id, parent steps, both kinds of slash and "1..2", which has no
  // separator but is refused for its double dot. The bundles are open, so null comes from the id
  // and not from a missing bundle.
  for (const char* id : {"", "../1", "..", "1/..", "Skins/1", "a\\b", "1..2"}) {
    EXPECT_EQ(AssetsStorage::GetItemSprite(id), nullptr) << id;
    EXPECT_EQ(AssetsStorage::GetSkillImg(id), nullptr) << id;
    EXPECT_EQ(AssetsStorage::GetSound(id), nullptr) << id;
    EXPECT_EQ(AssetsStorage::GetBattleSound(id), nullptr) << id;
    EXPECT_EQ(AssetsStorage::GetSpellSound(id), nullptr) << id;
    EXPECT_EQ(AssetsStorage::GetBackground(id), nullptr) << id;
    EXPECT_EQ(AssetsStorage::GetAvatar(id, &parent.transform()), nullptr) << id;
  }
  // A refused portrait must leave nothing behind: seven refused calls with this parent still give
  // it zero children.
  EXPECT_EQ(parent.transform().childCount(), 0);
}

// Uses EXPECT throughout, so one run reports each missing asset instead of stopping at the first.
TEST_F(AssetsStorageTest, EveryIdOfTheSeedDataHasItsPictureOrSound) {
  OpenBuiltBundles();
  const auto seed_items = Seed("items.json"), seed_consumables = Seed("consumables.json");
  const auto seed_skills = Seed("skills.json"), seed_avatars = Seed("avatars.json");
  const auto seed_world = Seed("world.json");
  for (const auto& item : seed_items["items"].GetArray()) {
    const std::string id = std::to_string(item["id"].GetInt());
    EXPECT_NE(AssetsStorage::GetItemSprite(id), nullptr) << "item " << id;
  }
  for (const auto& c : seed_consumables["consumables"].GetArray()) {
    // A consumable is looked up by its iconId, not its own id, and its picture comes from the same
    // sprites as the items.
    const std::string id = std::to_string(c["iconId"].GetInt());
    EXPECT_NE(AssetsStorage::GetItemSprite(id), nullptr) << "consumable icon " << id;
  }
  for (const auto& branch : seed_skills["branches"].GetArray()) {
    for (const auto& skill : branch["skills"].GetArray()) {
      EXPECT_NE(AssetsStorage::GetSkillImg(std::to_string(skill["iconId"].GetInt())), nullptr);
      EXPECT_NE(AssetsStorage::GetSpellSound(std::to_string(skill["skillSound"].GetInt())),
                nullptr);
    }
  }
  for (const auto& skin : seed_avatars["skins"].GetArray()) {
    // The sounds of a skin are an object from event name to sound id, so a failure prints the
    // event name.
    for (const auto& sound : skin["sounds"].GetObject()) {
      EXPECT_NE(AssetsStorage::GetBattleSound(std::to_string(sound.value.GetInt())), nullptr)
          << sound.name.GetString();
    }
  }
  // Music ids are not taken from the seed data; the range 0 to 14 is inclusive, 15 tracks.
  for (int music = 0; music <= 14; ++music) EXPECT_NE(AssetsStorage::GetMusic(music), nullptr);
  for (const auto& tile : seed_world["tiles"].GetArray()) {
    EXPECT_NE(AssetsStorage::GetBackground(std::to_string(tile["backgroundId"].GetInt())), nullptr);
  }
}

TEST_F(AssetsStorageTest, FiguresStandAtTheAnchorWithTheBattleAnimator) {
  const auto seed_avatars = Seed("avatars.json"), seed_monsters = Seed("monsters.json");
  // A set, because a monster may use the same figure as a skin or as another monster; each figure
  // is then built once.
  std::set<int> figures;
  for (const auto& skin : seed_avatars["skins"].GetArray()) figures.insert(skin["id"].GetInt());
  for (const auto& m : seed_monsters["monsters"].GetArray()) figures.insert(m["avatarId"].GetInt());
  engine::GameObject& stage = engine::GameObject::Create("Stage");
  engine::GameObject& anchor = engine::GameObject::Create("Anchor", &stage.transform());
  // An offset other than zero makes the placing visible. The figure becomes a sibling of the
  // anchor and copies its local position, so its own x reads 3; as a child standing on the anchor
  // it would read 0.
  anchor.transform().SetLocalPosition({3, 1, 0});
  for (int id : figures) {
    engine::GameObject* skin = AssetsStorage::GetSkin(id, &anchor.transform());
    ASSERT_NE(skin, nullptr) << id;
    EXPECT_EQ(skin->transform().parent(), &stage.transform());
    EXPECT_FLOAT_EQ(skin->transform().localPosition().x, 3.f);
    EXPECT_FLOAT_EQ(skin->transform().localPosition().y, 1.f);
    auto* animator = skin->GetComponent<engine::world::Animator>();
    ASSERT_NE(animator, nullptr) << id;
    for (const char* p : {"Ready", "DieBack", "State", "Charge", "Slash", "Attack", "Jab",
                          "Victory", "ChargeHit", "Cast", "Hurt"}) {
      EXPECT_TRUE(animator->HasParameter(p)) << id << " " << p;
    }
    EXPECT_EQ(animator->currentState(), "Idle");
    struct Step {
      const char* trigger;
      const char* state;
    } steps[] = {{"Attack", "Attack"}, {"Cast", "Cast"}, {"Hurt", "Hurt"}, {"Jab", "Jab"}};
    // The triggers follow each other without advancing the engine, so each must change the state
    // within SetTrigger and from whatever state the last one left, for example Cast straight from
    // Attack.
    for (const auto& s : steps) {
      animator->SetTrigger(s.trigger);
      EXPECT_EQ(animator->currentState(), s.state) << id;
      EXPECT_GT(animator->currentClipLength(), 0.f);
    }
    animator->SetInteger("State", 9);
    EXPECT_EQ(animator->currentState(), "Die");
  }
  // A null anchor is refused even for a figure id of 1, and an unknown id is refused even with an
  // anchor.
  EXPECT_EQ(AssetsStorage::GetSkin(1, nullptr), nullptr);
  EXPECT_EQ(AssetsStorage::GetSkin(99999, &anchor.transform()), nullptr);
}

TEST_F(AssetsStorageTest, EffectsTakeTheirSideAndRemoveThemselves) {
  engine::GameObject* mine = AssetsStorage::GetEffect(1, true, nullptr);
  engine::GameObject* theirs = AssetsStorage::GetEffect(1, false, nullptr);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  EXPECT_FLOAT_EQ(mine->transform().position().x, -2.f);
  EXPECT_FLOAT_EQ(theirs->transform().position().x, 2.f);
  // A Ref becomes empty once its object is destroyed, so it can be asked after the effect is gone,
  // where the raw pointer would dangle.
  engine::Ref<engine::GameObject> kept = mine;
  // The two steps bracket the lifetime: alive at 1.9 seconds, gone at 2.1.
  engine.Advance(1.9);
  EXPECT_TRUE(kept.get());
  engine.Advance(0.2);
  EXPECT_FALSE(kept.get());
  EXPECT_EQ(AssetsStorage::GetEffect(424242, true, nullptr), nullptr);
}

TEST_F(AssetsStorageTest, PortraitsFillTheirParent) {
  engine::GameObject& frame = engine::GameObject::Create("Frame");
  engine::GameObject* avatar = AssetsStorage::GetAvatar("1", &frame.transform());
  ASSERT_NE(avatar, nullptr);
  EXPECT_EQ(avatar->transform().parent(), &frame.transform());
  auto* image = avatar->GetComponent<engine::ui::Image>();
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->sprite);
  // Monster portraits go through the same call as hero portraits, and a second portrait may be put
  // under the same frame.
  EXPECT_NE(AssetsStorage::GetAvatar("101", &frame.transform()), nullptr) << "monster portrait";
}

}  // namespace
}  // namespace velmora
