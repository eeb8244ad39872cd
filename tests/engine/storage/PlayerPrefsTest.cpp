/*
 * Checks the typed key and value store behind the preferences: exact keys and types, values that
 * last across Close and Open, and what is left after a killed process or an unusable file.
 * PlayerPrefs is static and holds one connection, so each test opens a temporary folder and closes
 * it again. Some tests go past the class and look at the SQLite files themselves, to see whether a
 * write took place or the database is sound. Without an opened database the same calls work in
 * memory until Close.
 */
#include "engine/storage/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "TempFolder.h"

using engine::PlayerPrefs;
using velmora_test::TempFolder;

namespace {

class PlayerPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(PlayerPrefs::Open(dir.path())); }
  void TearDown() override { PlayerPrefs::Close(); }
  TempFolder dir;
};

TEST_F(PlayerPrefsTest, AKeyReadsOnlyThroughTheTypeItWasStoredAs) {
  PlayerPrefs::SetString("s", "text");
  PlayerPrefs::SetInt("i", 42);
  PlayerPrefs::SetFloat("f", 0.5f);
  struct Case {
    const char* key;
    std::string asString;
    int asInt;
    float asFloat;
  };
  // The fallbacks "dflt" and -1 equal none of the stored values, so a read through the wrong type
  // can be told from a real one. Numbers are not converted: the int 42 does not read as a float.
  const Case cases[] = {
      {"s", "text", -1, -1.0f},
      {"i", "dflt", 42, -1.0f},
      {"f", "dflt", -1, 0.5f},
      {"absent", "dflt", -1, -1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(PlayerPrefs::GetString(c.key, "dflt"), c.asString);
    EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), c.asInt);
    EXPECT_EQ(PlayerPrefs::GetFloat(c.key, -1.0f), c.asFloat);
  }
  // Storing under another type replaces the value and its type.
  PlayerPrefs::SetInt("s", 7);
  EXPECT_EQ(PlayerPrefs::GetString("s", "dflt"), "dflt");
  EXPECT_EQ(PlayerPrefs::GetInt("s"), 7);
}

TEST_F(PlayerPrefsTest, KeysAreExact) {
  PlayerPrefs::SetString("Vendor", "Castle");
  // The keys differ in case, by a trailing space or by a missing last letter, so loose matching of
  // any of these kinds would be caught.
  for (const char* other : {"vendor", "Vendor ", "Vendo", "VENDOR"}) {
    EXPECT_FALSE(PlayerPrefs::HasKey(other)) << other;
  }
  // The length of 3 keeps the NUL inside the key. If the key were cut at the NUL it would be
  // stored as "a", which the HasKey check below rules out.
  PlayerPrefs::SetString(std::string_view("a\0b", 3), "nul inside");
  EXPECT_EQ(PlayerPrefs::GetString(std::string_view("a\0b", 3)), "nul inside");
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_EQ(PlayerPrefs::GetString("Vendor"), "Castle");
}

TEST_F(PlayerPrefsTest, ValuesSurviveReopeningAndDeletesStick) {
  PlayerPrefs::SetString("PreviousScene", "World");
  PlayerPrefs::SetFloat("lastLocationId", 1.0f);
  PlayerPrefs::SetInt("VendorId", 3);
  PlayerPrefs::SetString("empty", "");
  PlayerPrefs::DeleteKey("VendorId");
  PlayerPrefs::Save();
  PlayerPrefs::Close();

  ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
  EXPECT_EQ(PlayerPrefs::GetString("PreviousScene"), "World");
  EXPECT_EQ(PlayerPrefs::GetFloat("lastLocationId"), 1.0f);
  EXPECT_FALSE(PlayerPrefs::HasKey("VendorId"));
  // An empty string is a stored value and must not be taken for a missing key.
  EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
  ASSERT_TRUE(PlayerPrefs::Get("empty").has_value());
  EXPECT_EQ(std::get<std::string>(*PlayerPrefs::Get("empty")), "");

  // No Save follows, so Close and the reopening show that the deletion lasts without it.
  PlayerPrefs::DeleteAll();
  PlayerPrefs::Close();
  ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
  EXPECT_FALSE(PlayerPrefs::HasKey("PreviousScene"));
  EXPECT_FALSE(PlayerPrefs::HasKey("lastLocationId"));
}

TEST_F(PlayerPrefsTest, StoringTheValueAKeyAlreadyHoldsWritesNothing) {
  const auto wal = dir.path() / "prefs.sqlite3-wal";
  PlayerPrefs::SetString("email", "player@example.org");
  // SQLite appends changed pages to this write-ahead log, so a size that stays the same over 50
  // calls shows that nothing was written.
  const auto before = std::filesystem::file_size(wal);
  for (int i = 0; i < 50; ++i) PlayerPrefs::SetString("email", "player@example.org");
  EXPECT_EQ(std::filesystem::file_size(wal), before);
  PlayerPrefs::SetInt("email", 1);  // same key, another type: a real change
  EXPECT_GT(std::filesystem::file_size(wal), before);
  EXPECT_EQ(PlayerPrefs::GetInt("email"), 1);
}

// Opens the file through a connection of its own, read-only, so the check does not depend on
// PlayerPrefs and cannot change what it examines. "cannot open" also stays as the result when the
// query fails.
std::string IntegrityCheck(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(s, 0);
      // Copied before the statement is finalized, because SQLite frees the column text then.
      result = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(s);
  }
  // Also reached when opening failed, since SQLite can hand out a handle that needs closing even
  // then.
  sqlite3_close(db);
  return result;
}

// The child writes pairs of keys and acknowledges each pair through a pipe once both Set calls
// have returned; the parent kills it mid-stream and checks every acknowledged pair.
TEST(PlayerPrefsDurability, AWriterKilledMidStreamLosesNothingItHadWritten) {
  TempFolder dir;
  PlayerPrefs::Close();  // the child must not inherit an open connection
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Each side closes the end it does not use. The parent has to close the write end, or its read
    // would not see the end of the stream if the child stopped.
    close(fds[0]);
    PlayerPrefs::Open(dir.path());
    for (int i = 0; i < 100000; ++i) {
      PlayerPrefs::SetInt("n" + std::to_string(i), i);
      // The length follows from i, so the parent can work it out again: i = 600 gives 64 + 88 =
      // 152. The changing sizes also vary how the rows fill the pages.
      PlayerPrefs::SetString("s" + std::to_string(i), std::string(64 + i % 512, 'x'));
      if (write(fds[1], &i, sizeof i) != sizeof i) break;
    }
    // _exit leaves the child without running the test framework's remaining tests or the exit
    // handlers copied from the parent.
    _exit(0);
  }
  close(fds[1]);
  int last = -1;
  // A safety bound for a writer that hangs, not a timing rule.
  pollfd p{fds[0], POLLIN, 0};
  // Reads one acknowledgement at a time and stops at number 150, while the child still has most of
  // its 100000 pairs ahead. A timeout or a closed pipe ends the loop early, and the check on last
  // then fails.
  while (last < 150 && poll(&p, 1, 30000) == 1) {
    if (read(fds[0], &last, sizeof last) != sizeof last) break;
  }
  // SIGKILL cannot be caught, so the child gets no chance to save or close anything.
  kill(child, SIGKILL);
  int status = 0;
  // Waits until the child is gone, so its file locks are released before the database is opened
  // here.
  waitpid(child, &status, 0);
  close(fds[0]);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed";
  ASSERT_GE(last, 150);

  EXPECT_EQ(IntegrityCheck(dir.path() / "prefs.sqlite3"), "ok");
  ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
  // Goes through pairs 0 to last, at least 151 of them, and needs both keys of each pair.
  for (int i = 0; i <= last; ++i) {
    ASSERT_EQ(PlayerPrefs::GetInt("n" + std::to_string(i), -1), i) << i;
    ASSERT_EQ(PlayerPrefs::GetString("s" + std::to_string(i)).size(), 64u + i % 512) << i;
  }
  PlayerPrefs::Close();
}

TEST(PlayerPrefsFile, AFileThatIsNotADatabaseIsLeftAloneAndTheSessionRunsInMemory) {
  TempFolder dir;
  const auto file = dir.path() / "prefs.sqlite3";
  const std::string junk = "this is not a database, and it has to stay as it is";
  std::ofstream(file) << junk;

  // False means that nothing will be stored on disk, yet setting and reading go on working for
  // this session.
  EXPECT_FALSE(PlayerPrefs::Open(dir.path()));
  PlayerPrefs::SetString("k", "v");
  EXPECT_EQ(PlayerPrefs::GetString("k"), "v");
  PlayerPrefs::Close();

  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  // Compared after Close, so a write put off until closing would be noticed as well.
  EXPECT_EQ(ss.str(), junk);
}

TEST(PlayerPrefsFile, PreferencesUsedBeforeOpenLiveInMemory) {
  // Ends any connection left by an earlier test, so the value below has no file to go to.
  PlayerPrefs::Close();
  PlayerPrefs::SetInt("LevelUp", 5);
  EXPECT_EQ(PlayerPrefs::GetInt("LevelUp"), 5);
  PlayerPrefs::Close();
  // Close drops the values held in memory, so they do not carry over into the next session.
  EXPECT_FALSE(PlayerPrefs::HasKey("LevelUp"));
}

}  // namespace
