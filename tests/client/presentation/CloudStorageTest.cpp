/*
 * Runs the loading screen, CloudStorage, from manifest check to download, saved copy, opened
 * bundle and change to the World scene. A test prepares the store or the cached files, calls Open
 * for a fresh engine and screen, then runs frames until the scene or a status text it waits for
 * appears. Results are read from the cached files, the hashes stored in PlayerPrefs, the static
 * bundles of AssetsStorage and the log. Preferences survive a second Open within a test, which is
 * how a later start of the game is played through.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "client/app/GameComponents.h"
#include "client/presentation/CloudStorage.h"
#include "client/presentation/PresentationComponents.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/assets/BundleManifest.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/Settings.h"
#include "realm/cloud/CloudModule.h"
#include "realm/testkit/Files.h"
#include "realm/testkit/InProcessRealm.h"
#include "realm/testkit/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

using realm::testkit::ReadAll;

using realm::testkit::WriteAll;

// A WAV header with a few silent samples: enough for a clip.
std::string Wav() {
  // WAV numbers are little-endian, so 236 is written as the bytes EC 00 00 00. The size after RIFF
  // counts what follows it: 36 more header bytes plus 200 of data.
  std::string w = "RIFF";
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<char>((v >> (8 * i)) & 255));
  };
  auto u16 = [&](std::uint16_t v) {
    w.push_back(static_cast<char>(v & 255));
    w.push_back(static_cast<char>(v >> 8));
  };
  u32(36 + 200);
  w += "WAVEfmt ";
  // The fields must agree with each other: one channel of 16 bits gives 2 bytes a frame, and 22050
  // frames a second times 2 gives 44100 bytes a second. The 200 data bytes are thus 100 samples,
  // about 4.5 milliseconds.
  u32(16), u16(1), u16(1), u32(22050), u32(44100), u16(2), u16(16);
  w += "data";
  u32(200);
  w.append(200, '\0');
  return w;
}

// The loading screen of content/scenes against a realm in the test process whose file store
// serves three small bundles. Network answers take real time; every rule runs on the frames'
// virtual clock, and the wall-clock bound only stops a broken test.
class CloudStorageTest : public ::testing::Test {
 protected:
  // The module is handed to the realm before Start, and the address with its port is put into the
  // settings after it. Settings are cleared before the new values go in, since clearing later
  // would drop them.
  CloudStorageTest() {
    realm::cloud::CloudOptions options;
    options.storageDir = dir.path() / "store";
    options.passwordIterations = 1000;
    module = std::make_shared<realm::cloud::CloudModule>(realm.cloud(), options);
    realm.Keep(module);
    realm.Start();
    BuildStore("one");
    engine::Settings::Clear();
    engine::Settings::Set("cloudURL", CloudURL());
    UseDataFolder("data");
    // The game names a cache folder of the user as well; bundles never go there, since their
    // stored hashes live with the data folder.
    engine::Settings::Set("cacheDir", (dir.path() / "cache").string());
    engine::PlayerPrefs::DeleteAll();
    AssetsStorage::UnloadAll();
    // The loading screen's file names the game's components too.
    RegisterGameComponents();
  }
  // The engine goes first, so the screen is gone before the bundles, settings and preferences it
  // uses are emptied.
  ~CloudStorageTest() override {
    engine.reset();
    AssetsStorage::UnloadAll();
    engine::Settings::Clear();
    engine::PlayerPrefs::DeleteAll();
  }

  std::string CloudURL() const { return "http://127.0.0.1:" + std::to_string(realm.cloudPort()); }
  fs::path Store(const std::string& path) const { return dir.path() / "store" / path; }
  // The game's data folder (its stored hashes are the in-memory preferences of this process).
  void UseDataFolder(const std::string& name) {
    // The name is kept for Cached and the same folder goes into the settings, so the test looks
    // where the screen writes. Stored hashes are not touched here; a test that wants a fresh
    // folder clears them itself.
    dataFolder = name;
    engine::Settings::Set("dataDir", (dir.path() / name).string());
  }
  fs::path Cached(const std::string& name) const {
    return dir.path() / dataFolder / (name + ".bundle");
  }

  // `version` goes into every bundle, so another version changes every hash.
  void BuildStore(const std::string& version) {
    // Each version has its own source folder, but the built bundles go to the same store paths, so
    // a second call replaces what the running realm serves.
    const fs::path src = dir.path() / ("src-" + version);
    WriteAll(src / "items/1001.txt", "sword " + version);
    // The file is named .mp3 but holds WAV data; the tests still expect GetMusic(7) to give a clip
    // from it.
    WriteAll(src / "sound/assets/resources/sound/music/7.mp3", Wav());
    WriteAll(src / "sound/assets/resources/sound/sound/1.wav", Wav());
    WriteAll(src / "sound/version.txt", version);
    WriteAll(src / "skills/101.txt", "skill " + version);
    // The bundle's name and its store folder differ, so "items" is built to Itmes/items with its
    // manifest beside it as Itmes/items.manifest.
    for (auto [name, folder] :
         {std::pair{"items", "Itmes"}, {"sound", "Sound"}, {"skills", "Skills"}}) {
      std::string error;
      const fs::path out = Store(std::string(folder) + "/" + name);
      ASSERT_TRUE(engine::assets::BuildBundle(src / name, out, out.string() + ".manifest", name, {},
                                              &error))
          << error;
    }
  }

  // Starts the loading screen in a fresh engine.
  CloudStorage& Open() {
    // The old engine is destroyed before the new one is made, and the bundles are unloaded so that
    // those found later were opened by this start. Preferences and cached files stay as they are.
    engine.reset();
    AssetsStorage::UnloadAll();
    engine::EngineOptions options;
    options.contentRoot = fs::path(VELMORA_SOURCE_DIR) / "content";
    engine = std::make_unique<engine::Engine>(options);
    engine->LoadSceneNow("LoadScene");
    engine::GameObject* holder = engine::GameObject::Find("CloudStorage");
    // The function returns a reference and so cannot report a missing screen by value, and a fatal
    // gtest assertion needs a void function; an exception fails the test instead.
    if (holder == nullptr || holder->GetComponent<CloudStorage>() == nullptr) {
      throw std::runtime_error("LoadScene has no CloudStorage object");
    }
    statuses.clear();
    const auto lines = engine::log::RecentLines();
    // Remembers the last log line so far, so that Saved and Logged do not take lines of an earlier
    // screen in the same test for this one's.
    logSince = lines.empty() ? 0 : lines.back().seq;
    return *holder->GetComponent<CloudStorage>();
  }

  // Runs frames, noting each new status text, until `done` holds.
  bool RunUntil(const std::function<bool()>& done,
                std::chrono::seconds bound = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    // The condition is tested before the first frame, so one that already holds runs none. On the
    // time bound the result is false and the caller's assertion fails.
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine->RunFrame();
      // The screen is looked up anew each frame because changing to the world removes it. A text
      // is noted when it differs from the last one, so A, A, B, A becomes A, B, A; one that comes
      // and goes within a single frame is missed.
      if (auto* holder = engine::GameObject::Find("CloudStorage")) {
        if (auto* cs = holder->GetComponent<CloudStorage>();
            cs && (statuses.empty() || statuses.back() != cs->status())) {
          statuses.push_back(cs->status());
        }
      }
      std::this_thread::yield();
    }
    return true;
  }
  bool ReachesWorld() {
    return RunUntil([] { return engine::SceneManager::GetActiveScene().name() == "World"; });
  }
  bool Saw(std::string_view status) const {
    return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
  }
  bool SawPrefix(std::string_view prefix) const {
    // rfind with position 0 can match only at the start, so this tests for a prefix. It serves
    // texts whose ending the test does not fix.
    return std::any_of(statuses.begin(), statuses.end(),
                       [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
  }
  // Whether this screen wrote the cached copy of the bundle.
  bool Saved(const std::string& name) const {
    // Both parts must be in the same line, since the folder between them depends on the temporary
    // directory and may be written with backslashes.
    for (const auto& line : engine::log::RecentLines(logSince)) {
      if (line.text.find("Saved Data to: ") != std::string::npos &&
          line.text.find(name + ".bundle") != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  // Whether this screen logged exactly `text`.
  bool Logged(const std::string& text) const {
    const auto lines = engine::log::RecentLines(logSince);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const engine::log::Line& line) { return line.text == text; });
  }
  // Returns empty text when the manifest has no readable hash.
  static std::string ManifestHash(const fs::path& manifest) {
    auto h = engine::assets::ReadManifestHash(ReadAll(manifest));
    return h ? h->ToString() : "";
  }

  // Members are destroyed in reverse order, so the temporary directory outlives the realm that
  // serves files from it.
  realm::testkit::TempDir dir;
  realm::testkit::InProcessRealm realm;
  std::shared_ptr<realm::cloud::CloudModule> module;
  std::unique_ptr<engine::Engine> engine;
  std::vector<std::string> statuses;
  std::uint64_t logSince = 0;
  std::string dataFolder = "data";
};

TEST_F(CloudStorageTest, FirstStartDownloadsTheThreeBundlesAndOpensTheWorld) {
  CloudStorage& screen = Open();
  // One frame is run before the list is read. The screen reference is used only up to here,
  // because reaching the world removes the screen.
  engine->RunFrame();
  ASSERT_EQ(screen.assetBundles.size(), 3u);
  EXPECT_EQ(screen.assetBundles[0].first, "Items");
  EXPECT_EQ(screen.assetBundles[1].first, "Sound");
  EXPECT_EQ(screen.assetBundles[2].first, "Skills");
  ASSERT_TRUE(ReachesWorld()) << (statuses.empty() ? "" : statuses.back());
  for (const char* name : {"items", "sound", "skills"}) {
    EXPECT_TRUE(Saved(name)) << name;
    EXPECT_TRUE(fs::exists(Cached(name))) << name;
  }
  EXPECT_EQ(engine::PlayerPrefs::GetString("items"), ManifestHash(Store("Itmes/items.manifest")));
  EXPECT_EQ(engine::PlayerPrefs::GetString("sound"), ManifestHash(Store("Sound/sound.manifest")));
  EXPECT_EQ(engine::PlayerPrefs::GetString("skills"),
            ManifestHash(Store("Skills/skills.manifest")));
  EXPECT_EQ(ReadAll(Cached("items")), ReadAll(Store("Itmes/items")));
  // The "Saved Data to" line shows the path with backslashes, so /tmp/x/data becomes \tmp\x\data,
  // while another line has the path with forward slashes; both forms are looked for. On a first
  // start the local hash is blank and the line ends in True.
  const std::string cache = (dir.path() / "data").string();
  std::string shownCache = cache;
  std::replace(shownCache.begin(), shownCache.end(), '/', '\\');
  for (const std::string& line :
       {std::string("/Itmes/items.manifest"), std::string("New Path: /Itmes/items"),
        "items:  Local HASH:       Remoute HASH: " + ManifestHash(Store("Itmes/items.manifest")) +
            "   True",
        std::string("Save Bandle"), std::string("Done"),
        "Saved Data to: " + shownCache + "\\items.bundle", cache + "/sound.bundle",
        std::string("Load Bandle: sound")}) {
    EXPECT_TRUE(Logged(line)) << line;
  }
  ASSERT_NE(AssetsStorage::items, nullptr);
  EXPECT_EQ(AssetsStorage::items->LoadBytes("1001"), "sword one");
  EXPECT_NE(AssetsStorage::GetMusic(7), nullptr);
  // The world opened, which the screen does only once none of its pipelines runs.
}

TEST_F(CloudStorageTest, SecondStartOnlyChecksTheManifests) {
  Open();
  ASSERT_TRUE(ReachesWorld());
  // The file time shows whether the copy was written again, even with equal bytes.
  const auto written = fs::last_write_time(Cached("sound"));
  Open();
  ASSERT_TRUE(ReachesWorld());
  EXPECT_FALSE(Saw("Downloading....")) << "nothing changed, nothing is fetched";
  EXPECT_FALSE(Saved("items") || Saved("sound") || Saved("skills"));
  EXPECT_EQ(fs::last_write_time(Cached("sound")), written);
  EXPECT_NE(AssetsStorage::sound, nullptr);
  const std::string hash = ManifestHash(Store("Skills/skills.manifest"));
  // Equal local and remote hashes end the line in False, the case in which nothing is downloaded.
  EXPECT_TRUE(Logged("skills:  Local HASH: " + hash + "      Remoute HASH: " + hash + "   False"));
}

TEST_F(CloudStorageTest, AMatchingHashWithADeletedCopyDownloadsAgain) {
  Open();
  ASSERT_TRUE(ReachesWorld());
  // The stored hash still equals the manifest's, so the missing file alone has to cause the
  // download, and for this bundle only.
  fs::remove(Cached("skills"));
  Open();
  ASSERT_TRUE(ReachesWorld());
  EXPECT_TRUE(Saved("skills"));
  EXPECT_FALSE(Saved("items"));
  EXPECT_EQ(ReadAll(Cached("skills")), ReadAll(Store("Skills/skills")));
}

TEST_F(CloudStorageTest, ACachedCopySwappedOnDiskIsCheckedBeforeOpeningAndFetchedAgain) {
  Open();
  ASSERT_TRUE(ReachesWorld());
  const std::string good = ReadAll(Cached("items"));
  // A well-formed bundle of other content in place of the cached copy; the stored hash still
  // matches the manifest.
  const fs::path other = dir.path() / "other";
  // The bundle has the same name and the same entry, so it would open without complaint; its
  // content hash is what gives it away.
  WriteAll(dir.path() / "src-other/items/1001.txt", "a swapped sword");
  std::string error;
  ASSERT_TRUE(engine::assets::BuildBundle(dir.path() / "src-other/items", other,
                                          other.string() + ".manifest", "items", {}, &error))
      << error;
  // overwrite_existing is needed because the cached copy is there; without it copy_file throws.
  fs::copy_file(other, Cached("items"), fs::copy_options::overwrite_existing);
  Open();
  ASSERT_TRUE(ReachesWorld());
  EXPECT_TRUE(Saved("items")) << "the swapped copy is replaced by a fresh download";
  EXPECT_FALSE(Saved("sound"));
  EXPECT_EQ(ReadAll(Cached("items")), good);
  ASSERT_NE(AssetsStorage::items, nullptr);
  EXPECT_EQ(AssetsStorage::items->LoadBytes("1001"), "sword one");
}

TEST_F(CloudStorageTest, EachDataFolderKeepsItsOwnBundles) {
  Open();
  ASSERT_TRUE(ReachesWorld());
  const fs::path first = Cached("items");
  ASSERT_TRUE(fs::exists(first));
  // Another data folder starts with its own (empty) stored hashes and fetches its own copies.
  UseDataFolder("other-data");
  // The preferences belong to the process, not to a folder, so they are emptied by hand to act as
  // those of a new folder.
  engine::PlayerPrefs::DeleteAll();
  BuildStore("two");
  Open();
  ASSERT_TRUE(ReachesWorld());
  EXPECT_TRUE(Saved("items"));
  EXPECT_NE(Cached("items"), first);
  ASSERT_NE(AssetsStorage::items, nullptr);
  EXPECT_EQ(AssetsStorage::items->LoadBytes("1001"), "sword two");
  // The first folder's copy is untouched.
  ASSERT_TRUE(fs::exists(first));
  EXPECT_NE(ReadAll(first), ReadAll(Cached("items")));
}

TEST_F(CloudStorageTest, AChangedRemoteHashReplacesTheCopyAndTheStoredHash) {
  Open();
  ASSERT_TRUE(ReachesWorld());
  const std::string before = engine::PlayerPrefs::GetString("items");
  // Changes the store while the cached copies and stored hashes are those of version one, as when
  // new content is published between two starts.
  BuildStore("two");
  Open();
  ASSERT_TRUE(ReachesWorld());
  EXPECT_TRUE(Saved("items"));
  EXPECT_NE(engine::PlayerPrefs::GetString("items"), before);
  EXPECT_EQ(engine::PlayerPrefs::GetString("items"), ManifestHash(Store("Itmes/items.manifest")));
  EXPECT_EQ(AssetsStorage::items->LoadBytes("1001"), "sword two");
}

TEST_F(CloudStorageTest, ACorruptedDownloadIsDiscardedAndFetchedAgain) {
  const std::string good = ReadAll(Store("Itmes/items"));
  std::string bad = good;
  // XOR with a value other than zero surely changes the byte, and the size stays the same, so a
  // check of the length alone would not notice.
  bad[bad.size() / 2] ^= 0x5A;
  WriteAll(Store("Itmes/items"), bad);
  Open();
  ASSERT_TRUE(RunUntil([&] { return Saw("Downloading failed. Retry..."); }));
  EXPECT_FALSE(fs::exists(Cached("items")));
  EXPECT_FALSE(fs::exists(Cached("items").string() + ".part")) << "nothing of it is kept";
  EXPECT_EQ(engine::PlayerPrefs::GetString("items"), "");
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "LoadScene");
  // The store is repaired while the same screen is still running. No second Open follows, so the
  // screen has to fetch again by itself.
  WriteAll(Store("Itmes/items"), good);
  ASSERT_TRUE(ReachesWorld());
  EXPECT_EQ(ReadAll(Cached("items")), good);
}

TEST_F(CloudStorageTest, AnUnreachableStoreIsShownAndTriedAgain) {
  engine::Settings::Set("cloudURL", "http://127.0.0.1:1");
  // Held as a Ref because frames run in between and could remove the screen; the assertions after
  // RunUntil check that it is still there.
  const engine::Ref<CloudStorage> screen = &Open();
  ASSERT_TRUE(screen);
  ASSERT_NE(screen->RetryChoices.get(), nullptr) << "the scene binds the retry choices";
  EXPECT_FALSE(screen->RetryChoices->activeSelf());
  ASSERT_TRUE(RunUntil([&] { return SawPrefix("The file store cannot be reached."); }));
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->runningPipelines, 0) << "the screen does not wait on a dead pipeline";
  ASSERT_NE(screen->RetryChoices.get(), nullptr);
  EXPECT_TRUE(screen->RetryChoices->activeSelf()) << "a way back to sign-in or out is offered";
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "LoadScene");
  // The address is changed under the running screen, so a later try must read the setting again
  // rather than keep the old one.
  engine::Settings::Set("cloudURL", CloudURL());
  ASSERT_TRUE(ReachesWorld());
}

TEST_F(CloudStorageTest, AManifestWithoutAValidHashIsShownAndTriedAgain) {
  const std::string good = ReadAll(Store("Sound/sound.manifest"));
  // The text starts like a manifest but has no hash, so the download succeeds and only reading the
  // hash fails.
  WriteAll(Store("Sound/sound.manifest"), "ManifestFileVersion: 1\nBundle: sound\n");
  Open();
  ASSERT_TRUE(RunUntil([&] { return SawPrefix("The sound manifest is damaged."); }));
  WriteAll(Store("Sound/sound.manifest"), good);
  ASSERT_TRUE(ReachesWorld());
}

TEST_F(CloudStorageTest, AFailedSaveReportsFalse) {
  CloudStorage& screen = Open();
  WriteAll(dir.path() / "plainfile", "x");
  // A plain file stands where the folder should be, so no file can be created below it, whatever
  // rights the user running the test has.
  screen.basePath = (dir.path() / "plainfile").string();
  EXPECT_FALSE(screen.SaveBandle("items", "bytes"));
  EXPECT_TRUE(
      Logged("Failed To Save Data to: " + (dir.path() / "plainfile/items.bundle").string()));
  // This folder does not exist yet, so the save has to create it.
  screen.basePath = (dir.path() / "cache2").string();
  EXPECT_TRUE(screen.SaveBandle("items", "bytes"));
  EXPECT_EQ(ReadAll(dir.path() / "cache2/items.bundle"), "bytes");
}

TEST_F(CloudStorageTest, OnlyCopiesCheckedAgainstTheirManifestAreOpened) {
  CloudStorage& screen = Open();
  // No frame has run since Open, so the test sets the folder itself and calls the steps one by
  // one.
  screen.basePath = (dir.path() / "data").string();
  fs::create_directories(dir.path() / "data");
  // Copied by hand and not marked as checked. The same file opens after MarkChecked, so the mark
  // makes the difference and not the content.
  fs::copy_file(Store("Itmes/items"), Cached("items"));
  screen.LoadAllBandelFromLocal();
  EXPECT_EQ(AssetsStorage::items, nullptr) << "a copy of unknown age stays closed";
  screen.MarkChecked("items");
  screen.LoadAllBandelFromLocal();
  EXPECT_NE(AssetsStorage::items, nullptr);
  // A checked copy that cannot be opened is dropped with its stored hash.
  AssetsStorage::UnloadAll();
  WriteAll(Cached("skills"), "not a bundle");
  // A hash is planted so that its removal can be seen. With file and hash both gone, a later start
  // has nothing that would make it keep the broken copy.
  engine::PlayerPrefs::SetString("skills", "0123456789abcdef0123456789abcdef");
  screen.MarkChecked("skills");
  screen.LoadAllBandelFromLocal();
  EXPECT_EQ(AssetsStorage::skills, nullptr);
  EXPECT_FALSE(fs::exists(Cached("skills")));
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("skills"));
}

// A name without a special form comes back unchanged, the empty one included.
TEST(GetBandleName, NamesSkillEffectsForPeople) {
  EXPECT_EQ(CloudStorage::GetBandleName("skillseffects"), "Skills Effects");
  EXPECT_EQ(CloudStorage::GetBandleName("items"), "items");
  EXPECT_EQ(CloudStorage::GetBandleName(""), "");
}

}  // namespace
}  // namespace velmora
