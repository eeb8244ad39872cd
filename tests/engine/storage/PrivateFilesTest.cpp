// The player's secrets (stored preferences, the protected credential store) are readable by the
// player alone, also inside a data folder that others may enter.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/PlayerPrefs.h"

namespace {

namespace fs = std::filesystem;
using velmora_test::TempFolder;

constexpr fs::perms kOwnerFile = fs::perms::owner_read | fs::perms::owner_write;

fs::perms Mode(const fs::path& p) {
  return fs::status(p).permissions() & fs::perms::all;
}

TEST(PrivateFiles, SecretFilesAre0600AndTheFoldersMadeForThem0700) {
  TempFolder dir;
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const fs::path data = dir.path() / "made" / "data";
  ASSERT_TRUE(engine::PlayerPrefs::Open(data));
  engine::PlayerPrefs::SetString("email", "ana@velmora.test");
  ASSERT_TRUE(engine::CredentialStore::Open(data));
  engine::CredentialStore::Set("pass", "hunter22");
  for (const char* file : {"prefs.sqlite3", "prefs.sqlite3-wal", "prefs.sqlite3-shm",
                           "credentials.key", "credentials.dat"}) {
    ASSERT_TRUE(fs::exists(data / file)) << file;
    EXPECT_EQ(Mode(data / file), kOwnerFile) << file;
  }
  for (const fs::path& folder : {dir.path() / "made", data})
    EXPECT_EQ(Mode(folder), fs::perms::owner_all) << folder;
  engine::PlayerPrefs::Close();

  // Preferences left readable by an older build are narrowed when opened.
  fs::permissions(data / "prefs.sqlite3", kOwnerFile | fs::perms::others_read);
  ASSERT_TRUE(engine::PlayerPrefs::Open(data));
  EXPECT_EQ(Mode(data / "prefs.sqlite3"), kOwnerFile);
  EXPECT_EQ(engine::PlayerPrefs::GetString("email"), "ana@velmora.test");
  engine::PlayerPrefs::Close();
  engine::CredentialStore::Close();
}

}  // namespace
