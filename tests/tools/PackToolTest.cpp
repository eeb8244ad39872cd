// The built velmora-pack program: a folder becomes a bundle and its manifest; bad input fails
// with a message and leaves nothing behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleManifest.h"
#include "engine/assets/Hash128.h"
#include "realm/testkit/Files.h"
#include "realm/testkit/TempDir.h"

namespace {

namespace fs = std::filesystem;

using realm::testkit::ReadAll;

// Runs velmora-pack with the arguments; exit status and standard error.
std::pair<int, std::string> Pack(const std::string& args) {
  // The line goes through the shell unquoted, so a space in args separates arguments. The closing
  // 2>&1 puts error messages in the same pipe as normal output, where the tests look for both.
  const std::string command =
      (fs::path(VELMORA_BINARY_DIR) / "tools/pack/velmora-pack").string() + " " + args + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buf[512];
  while (p != nullptr && std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  // pclose returns a wait status, not an exit code. When popen fails, the status -1 does not count
  // as a normal exit, so the result is -1 as well.
  const int status = p != nullptr ? pclose(p) : -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(PackTool, BuildsABundleAndItsManifestFromAFolder) {
  realm::testkit::TempDir dir;
  fs::create_directories(dir.path() / "src/sub");
  // The unnamed streams are destroyed at the end of their statements, so both files are complete
  // on disk before the tool reads them.
  std::ofstream(dir.path() / "src/sub/7.wav", std::ios::binary) << std::string(1000, 'w');
  std::ofstream(dir.path() / "src/101.txt") << "icon";
  // store/Skills does not exist yet; the tool has to create it.
  const fs::path out = dir.path() / "store/Skills/skills";
  auto [status, output] =
      Pack((dir.path() / "src").string() + " --name skills --out " + out.string());
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("2 assets"), std::string::npos) << output;
  const auto hash = engine::assets::ReadManifestHash(ReadAll(out.string() + ".manifest"));
  ASSERT_TRUE(hash);
  // The manifest must name the hash of the bundle file's own bytes, and the tool must print the
  // same hash.
  EXPECT_EQ(*hash, engine::assets::Hash128::Of(ReadAll(out)));
  EXPECT_NE(output.find(hash->ToString()), std::string::npos);
  std::string error;
  auto bundle = engine::assets::AssetBundle::LoadFromFile(out, &error);
  ASSERT_TRUE(bundle) << error;
  // An asset is found by its path relative to the packed folder, with the subfolder included.
  EXPECT_EQ(bundle->LoadBytes("sub/7.wav"), std::string(1000, 'w'));
}

TEST(PackTool, RefusesAMissingFolderOrName) {
  realm::testkit::TempDir dir;
  const fs::path out = dir.path() / "items";
  auto [status, output] =
      Pack((dir.path() / "nowhere").string() + " --name items --out " + out.string());
  EXPECT_EQ(status, 1);
  EXPECT_NE(output.find("does not exist"), std::string::npos) << output;
  // Neither the bundle nor its manifest may remain after a failed run.
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(out.string() + ".manifest"));
  // This folder exists, so the missing --name is what has to make the run fail. Any nonzero result
  // passes here.
  EXPECT_NE(Pack(dir.path().string() + " --out " + out.string()).first, 0) << "--name is required";
}

}  // namespace
