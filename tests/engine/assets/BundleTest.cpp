/*
 * Builds a bundle and its manifest from a small folder on disk, reads both back, and checks that
 * the hash, the asset names and the contents agree. The fixture writes the source folder afresh
 * for each of its tests, and a test has to call BuildBundle before it can open the bundle or read
 * the manifest. The remaining tests need no folder: they feed manifest texts, hash texts and byte
 * pieces straight to the parsers and the hasher.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/assets/BundleManifest.h"
#include "engine/assets/ContentHasher.h"
#include "engine/assets/Hash128.h"
#include "realm/testkit/Files.h"
#include "realm/testkit/TempDir.h"

namespace engine::assets {
namespace {

namespace fs = std::filesystem;

using realm::testkit::ReadAll;

using realm::testkit::WriteAll;

// A folder with a picture at the top and a sound two levels down.
class BundleTest : public ::testing::Test {
 protected:
  // The dir member is already built when this body runs, so source() can be used here although dir
  // is declared further down.
  BundleTest() {
    fs::create_directories(source());
    // Width and height differ, so a sprite that came back with the two swapped would fail the size
    // checks.
    gfx::Bitmap picture(8, 4);
    picture.Clear({200, 40, 40, 255});
    std::string error;
    EXPECT_TRUE(picture.SavePng(source() / "1001.png", &error)) << error;
    WriteAll(source() / "assets/resources/sound/music/7.mp3", std::string(3000, 'm'));
    WriteAll(source() / "notes.txt", "plain text");
  }
  fs::path source() const { return dir.path() / "src"; }
  // The fixture never makes the out folder, so BuildBundle has to create it before it writes.
  fs::path bundle() const { return dir.path() / "out/items"; }
  fs::path manifest() const { return dir.path() / "out/items.manifest"; }

  realm::testkit::TempDir dir;
};

TEST_F(BundleTest, ManifestCarriesTheHashOfTheBundleBytesOnItsSixthLine) {
  std::string error;
  std::vector<double> progress;
  auto built = BuildBundle(
      source(), bundle(), manifest(), "items", [&](double p) { progress.push_back(p); }, &error);
  ASSERT_TRUE(built) << error;
  // The comparison is sensitive to order. Folder iteration promises none, so the builder has to
  // sort: digits come before letters, which puts 1001.png first.
  EXPECT_EQ(built->assets, (std::vector<std::string>{
                               "1001.png", "assets/resources/sound/music/7.mp3", "notes.txt"}));
  const std::string bytes = ReadAll(bundle());
  EXPECT_EQ(built->bytes, bytes.size());
  EXPECT_EQ(built->hash, Hash128::Of(bytes));
  const std::string text = ReadAll(manifest());
  EXPECT_EQ(ReadManifestHash(text), Hash128::Of(bytes));
  std::istringstream lines(text);
  std::string line;
  // Six reads, i from 0 to 5, leave the sixth line in the variable.
  for (int i = 0; i <= 5; ++i) std::getline(lines, line);
  EXPECT_EQ(line, "Hash: " + Hash128::Of(bytes).ToString());
  // Stops the test here if no progress was reported, as back() on an empty vector is undefined.
  ASSERT_FALSE(progress.empty());
  EXPECT_DOUBLE_EQ(progress.back(), 1.0);
  // The temporary name beside the bundle must be gone once the build has succeeded.
  EXPECT_FALSE(fs::exists(bundle().string() + ".part"));
}

TEST_F(BundleTest, TheSameFolderGivesTheSameBytes) {
  std::string error;
  ASSERT_TRUE(BuildBundle(source(), bundle(), manifest(), "items", {}, &error)) << error;
  const std::string first = ReadAll(bundle());
  // Moves the file's time back five hours without touching its content, so a timestamp stored in
  // the bundle would make the second build differ.
  fs::last_write_time(source() / "notes.txt",
                      fs::file_time_type::clock::now() - std::chrono::hours(5));
  ASSERT_TRUE(BuildBundle(source(), bundle(), manifest(), "items", {}, &error)) << error;
  EXPECT_EQ(ReadAll(bundle()), first);
}

TEST_F(BundleTest, AssetsAreFoundByEntryNameOrBareName) {
  std::string error;
  ASSERT_TRUE(BuildBundle(source(), bundle(), manifest(), "items", {}, &error)) << error;
  auto opened = AssetBundle::LoadFromFile(bundle(), &error);
  ASSERT_TRUE(opened) << error;
  EXPECT_EQ(opened->LoadBytes("assets/resources/sound/music/7.mp3"), std::string(3000, 'm'));
  // The bare name drops the extension: notes finds notes.txt, and 1001 finds 1001.png below.
  EXPECT_EQ(opened->LoadBytes("notes"), "plain text");
  auto sprite = opened->LoadSprite("1001");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->texture->width(), 8);
  EXPECT_EQ(sprite->texture->height(), 4);
  EXPECT_EQ(opened->LoadSprite("1001"), sprite) << "decoded once, then shared";
  EXPECT_FALSE(opened->LoadBytes("1002"));
  EXPECT_FALSE(opened->LoadSprite("notes")) << "text is no picture";
}

TEST_F(BundleTest, RefusesWhatIsNotABundle) {
  std::string error;
  EXPECT_FALSE(AssetBundle::LoadFromFile(dir.path() / "missing", &error));
  // The file's own name is looked for in the message, so the text has to say which path failed.
  EXPECT_NE(error.find("missing"), std::string::npos);
  WriteAll(dir.path() / "junk", std::string(500, 'x'));
  EXPECT_FALSE(AssetBundle::LoadFromFile(dir.path() / "junk", &error));
  // A folder that exists but holds nothing is an error of its own, not an empty bundle.
  fs::create_directories(dir.path() / "empty");
  EXPECT_FALSE(BuildBundle(dir.path() / "empty", bundle(), manifest(), "items", {}, &error));
  EXPECT_NE(error.find("no files"), std::string::npos);
  EXPECT_FALSE(BuildBundle(dir.path() / "nowhere", bundle(), manifest(), "items", {}, &error));
}

TEST(ManifestHash, ReadsTheSixthLineOnly) {
  const std::string h = "0123456789abcdef0123456789ABCDEF";
  // Five short lines, so that whatever is appended starts on line six.
  const std::string head = "a\nb\nc\nd\ne\n";
  struct Case {
    std::string text;
    // Valid cases show that spaces around the value, a carriage return and an absent final newline
    // are tolerated. The refused ones have 31 digits, a 32nd character that is not hexadecimal, no
    // colon, or the hash one line too early.
    bool valid;
  } cases[] = {
      {head + "Hash: " + h + "\n", true},
      {head + "Hash:   " + h + "  \r\nmore\n", true},
      {head + "Hash: " + h, true},
      {head + "Other: x: " + h + "\n", false},  // after the first colon only
      {head + "Hash " + h + "\n", false},
      {head + "Hash: " + h.substr(1) + "\n", false},
      {head + "Hash: " + h.substr(1) + "g\n", false},
      {"a\nb\nc\nd\nHash: " + h + "\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadManifestHash(c.text).has_value(), c.valid) << c.text;
  }
  // Upper-case digits are accepted on reading, but ToString writes lower case.
  EXPECT_EQ(ReadManifestHash(head + "Hash: " + h)->ToString(), "0123456789abcdef0123456789abcdef");
}

TEST(Hash128Text, RoundTripsAndRefusesOtherLengths) {
  const Hash128 h = Hash128::Of("content");
  EXPECT_EQ(h.ToString().size(), 32u);
  EXPECT_EQ(Hash128::Parse(h.ToString()), h);
  EXPECT_NE(Hash128::Of("content!"), h);
  EXPECT_FALSE(Hash128::Parse(""));
  // One digit too many, 33 in all, is refused rather than cut to 32.
  EXPECT_FALSE(Hash128::Parse(h.ToString() + "0"));
}

TEST(ContentHasher, PiecesInAnyCutHashLikeTheWholeBundle) {
  std::string bytes(200000, '\0');
  // As 13 is odd, the pattern runs through all 256 byte values before it repeats, so the data is
  // not uniform.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 % 256);
  for (const std::size_t piece :
       {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65536}, bytes.size()}) {
    ContentHasher hasher;
    // The last piece may be short, as substr stops at the end: pieces of 65536 give three full
    // ones and a last one of 3392 bytes, while 64 divides the 200000 bytes evenly.
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      hasher.Update(std::string_view(bytes).substr(at, piece));
    }
    EXPECT_EQ(hasher.Finish(), Hash128::Of(bytes)) << "pieces of " << piece;
  }
  // Finish without an Update must equal the hash of an empty text.
  ContentHasher empty;
  EXPECT_EQ(empty.Finish(), Hash128::Of(""));
}

}  // namespace
}  // namespace engine::assets
