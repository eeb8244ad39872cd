/*
 * Checks how the data, config and cache folders are chosen from environment variables and an
 * optional data folder, and how they are then created on disk. ResolveFolders gets a lookup
 * function in place of the process environment, so its cases need no real folders; CreateFolders
 * is tried on a temporary one.
 */
#include "client/app/Folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The returned lookup owns its copy of the map, so it may outlive the caller's. A missing name
// gives nullopt, while a name set to "" gives an empty string; the case with empty XDG values
// needs that difference.
velmora::Environment Env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(Folders, FollowTheXdgVariablesAndFallBackToHome) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::optional<fs::path> dataDir;
    velmora::Folders expected;
  };
  // The relative case sets XDG_DATA_HOME to "rel" and still expects /home/p/.local/share/velmora:
  // only an absolute value replaces the default below HOME.
  const Case cases[] = {
      {"home only",
       {{"HOME", "/home/p"}},
       std::nullopt,
       {"/home/p/.local/share/velmora", "/home/p/.config/velmora", "/home/p/.cache/velmora"}},
      {"xdg variables",
       {{"HOME", "/home/p"},
        {"XDG_DATA_HOME", "/d"},
        {"XDG_CONFIG_HOME", "/c"},
        {"XDG_CACHE_HOME", "/k"}},
       std::nullopt,
       {"/d/velmora", "/c/velmora", "/k/velmora"}},
      {"relative and empty xdg values are ignored",
       {{"HOME", "/home/p"}, {"XDG_DATA_HOME", "rel"}, {"XDG_CONFIG_HOME", ""}},
       std::nullopt,
       {"/home/p/.local/share/velmora", "/home/p/.config/velmora", "/home/p/.cache/velmora"}},
      {"--data-dir replaces the data folder only",
       {{"HOME", "/home/p"}},
       fs::path("/tmp/run"),
       {"/tmp/run", "/home/p/.config/velmora", "/home/p/.cache/velmora"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto f = velmora::ResolveFolders(c.dataDir, Env(c.env), error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(f->data, c.expected.data);
    EXPECT_EQ(f->config, c.expected.config);
    EXPECT_EQ(f->cache, c.expected.cache);
  }
}

TEST(Folders, WithoutHomeOrXdgTheErrorSaysWhatToSet) {
  std::string error;
  // The message must name both ways out, setting HOME or passing --data-dir.
  EXPECT_FALSE(velmora::ResolveFolders(std::nullopt, Env({}), error));
  EXPECT_NE(error.find("HOME"), std::string::npos);
  EXPECT_NE(error.find("--data-dir"), std::string::npos);
}

TEST(Folders, ANewDataFolderIsTheUsersAloneAndAnExistingOneIsLeftAsItIs) {
  velmora_test::TempFolder tmp;
  velmora::Folders f{tmp.path() / "data", tmp.path() / "config", tmp.path() / "cache"};
  ASSERT_EQ(velmora::CreateFolders(f), "");
  struct stat st {};
  ASSERT_EQ(stat(f.data.c_str(), &st), 0);
  // The mask drops the file type bits, leaving the permissions: 0700 lets only the owner in.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::is_directory(f.config));
  EXPECT_TRUE(fs::is_directory(f.cache));

  fs::permissions(tmp.path() / "config", fs::perms(0755));
  // The config folder, just opened up to 0755, now plays the data folder. It already exists, so
  // creating the folders again must not tighten it to 0700.
  velmora::Folders existing{tmp.path() / "config", tmp.path() / "config", tmp.path() / "cache"};
  ASSERT_EQ(velmora::CreateFolders(existing), "");
  ASSERT_EQ(stat(existing.data.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

}  // namespace
