/*
 * Checks how a screenshot finds its folder, gets its name and reaches the disk as a PNG. The
 * folder lookup runs against a made-up environment passed in through a reader, so the real
 * variables play no part, while the configuration files it reads are real ones in a temporary
 * folder. The naming test depends on the file system, since a name counts as taken once its file
 * exists. The writing test goes through the shared Screen size and puts it back at the end.
 */
#include "engine/render/Screenshots.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

#include "TempFolder.h"
#include "engine/core/Engine.h"
#include "engine/gfx/Bitmap.h"
#include "engine/gfx/Screen.h"
#include "engine/render/Renderer.h"

namespace engine::render {
namespace {

namespace fs = std::filesystem;

// The map is captured by value, so the reader stays usable after the argument is gone. A name that
// is not in the map reads as unset (nullopt), which is not the same as set to an empty string.
EnvironmentReader Env(std::map<std::string, std::string> vars) {
  return [vars](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(PicturesFolder, FollowsTheXdgUserFolders) {
  velmora_test::TempFolder tmp;
  const fs::path home = tmp.path() / "home";
  fs::create_directories(home / ".config");
  fs::create_directories(tmp.path() / "cfg");
  std::ofstream(home / ".config/user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  std::ofstream(tmp.path() / "cfg/user-dirs.dirs") << "XDG_PICTURES_DIR=\"/srv/shots\"\n";
  const fs::path relative = tmp.path() / "rel";
  fs::create_directories(relative);
  std::ofstream(relative / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"Pictures\"\n";

  const std::string h = home.string();
  struct Case {
    std::map<std::string, std::string> env;
    fs::path want;
  } cases[] = {
      {{{"HOME", h}, {"XDG_PICTURES_DIR", "/data/pics"}}, "/data/pics"},
      {{{"HOME", h}}, home / "Bilder"},
      {{{"HOME", h}, {"XDG_CONFIG_HOME", (tmp.path() / "cfg").string()}}, "/srv/shots"},
      // A relative value is not a folder the user named.
      {{{"HOME", h}, {"XDG_PICTURES_DIR", "pics"}}, home / "Bilder"},
      {{{"HOME", h}, {"XDG_CONFIG_HOME", relative.string()}}, home / "Pictures"},
      {{{"HOME", (tmp.path() / "nobody").string()}}, tmp.path() / "nobody" / "Pictures"},
      {{}, fs::path()},
  };
  // The row with "pics" falls through to the file under .config and yields Bilder. The row whose
  // configuration folder holds the relative "Pictures" ends at home / "Pictures" and does not go
  // back to .config. With no HOME at all the result is an empty path.
  for (const Case& c : cases) EXPECT_EQ(PicturesFolder(Env(c.env)), c.want);
}

TEST(Screenshots, NamesAreDatedAndNeverReplaceAFile) {
  velmora_test::TempFolder tmp;
  const auto when = std::chrono::system_clock::now();
  const fs::path first = ScreenshotName(tmp.path(), when);
  EXPECT_EQ(first.parent_path(), tmp.path());
  EXPECT_EQ(first.extension(), ".png");
  EXPECT_EQ(first.filename().string().rfind("velmora-", 0), 0u);
  // The file has to exist before the second call: with the same time and folder, its presence is
  // what makes the next name end in "-2".
  std::ofstream(first) << "x";
  const fs::path second = ScreenshotName(tmp.path(), when);
  EXPECT_NE(second, first);
  EXPECT_EQ(second.stem().string(), first.stem().string() + "-2");
}

TEST(Screenshots, AreWrittenAsPngIntoAFolderMadeForThem) {
  // The screenshot takes its size from Screen, so an unusual 320 by 180 shows that the size is
  // followed.
  Screen::Set(320, 180);
  velmora_test::TempFolder tmp;
  std::string error;
  const fs::path file = SaveScreenshotIn(tmp.path() / "Pictures" / "new", &error);
  ASSERT_FALSE(file.empty()) << error;
  auto shot = gfx::Bitmap::Load(file, &error);
  ASSERT_TRUE(shot) << error;
  EXPECT_EQ(shot->width(), 320);
  EXPECT_EQ(shot->height(), 180);

  // A file where the folder should be: no screenshot, and a reason.
  std::ofstream(tmp.path() / "blocked") << "x";
  EXPECT_TRUE(SaveScreenshotIn(tmp.path() / "blocked" / "sub", &error).empty());
  EXPECT_NE(error.find("cannot be made"), std::string::npos) << error;
  // An empty folder path, which is what PicturesFolder gives without HOME, also ends in no file.
  EXPECT_TRUE(SaveScreenshotIn({}, &error).empty());
  Screen::Set(1280, 720);
}

}  // namespace
}  // namespace engine::render
