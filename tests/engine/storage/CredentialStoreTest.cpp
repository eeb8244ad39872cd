/*
 * Checks that stored secrets come back after a restart, lie encrypted on disk and are refused when
 * the file or its key does not fit. The store is static, so the tests go through Open and Close in
 * turn, and closing and opening the same folder stands for a new run. Between the two they edit
 * credentials.dat or credentials.key directly. A refused file shows in three places: Open returns
 * false, the secret reads as absent and an error is logged.
 */
#include "engine/storage/CredentialStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "TempFolder.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"

using engine::CredentialStore;
using velmora_test::TempFolder;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// store opens it.
void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Gives just the permission bits, or 0 when the file cannot be examined, so a missing file fails a
// comparison with 0600.
unsigned Mode(const fs::path& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Callers take LastSeq() before the step they test and pass it here, so an error logged by an
// earlier case is not counted for this one.
bool ErrorLoggedSince(std::uint64_t seq, std::string_view part) {
  for (const auto& line : engine::log::RecentLines(seq)) {
    if (line.level == "error" && line.text.find(part) != std::string::npos) return true;
  }
  return false;
}

std::uint64_t LastSeq() {
  auto lines = engine::log::RecentLines();
  return lines.empty() ? 0 : lines.back().seq;
}

// The store is closed in TearDown, which runs before the folder member is destroyed.
class CredentialStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CredentialStore::Open(dir.path())); }
  void TearDown() override { CredentialStore::Close(); }
  fs::path Data() const { return dir.path() / "credentials.dat"; }
  TempFolder dir;
};

TEST_F(CredentialStoreTest, ASecretSurvivesReopeningAndIsNeverOnDiskInTheClear) {
  const std::string secret = "hunter2-correct-horse";
  ASSERT_TRUE(CredentialStore::Set("pass", secret));
  ASSERT_TRUE(CredentialStore::Set("other", "second value"));
  CredentialStore::Close();

  ASSERT_TRUE(CredentialStore::Open(dir.path()));
  EXPECT_EQ(CredentialStore::Get("pass"), secret);
  EXPECT_EQ(CredentialStore::Get("other"), "second value");
  EXPECT_EQ(CredentialStore::Get("absent"), std::nullopt);

  // Looks through every file in the folder, so a copy left beside the data file would be found
  // too.
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(ReadFile(entry.path()).find("hunter2"), std::string::npos) << entry.path();
  }
  EXPECT_EQ(Mode(Data()), 0600u);
  EXPECT_EQ(Mode(dir.path() / "credentials.key"), 0600u);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("pass"));
  // The log has to know the stored value as a secret and mask it wherever it stands in a line.
  EXPECT_EQ(engine::log::Redact("pw=" + secret), "pw=***");
}

TEST_F(CredentialStoreTest, EachWriteUsesAFreshNonce) {
  ASSERT_TRUE(CredentialStore::Set("pass", "one"));
  const std::string first = ReadFile(Data());
  ASSERT_TRUE(CredentialStore::Set("pass", "two"));
  ASSERT_TRUE(CredentialStore::Set("pass", "one"));
  const std::string again = ReadFile(Data());
  // Equal sizes show that the same content was sealed both times; the bytes may then differ only
  // through what is fresh in each write.
  ASSERT_EQ(first.size(), again.size());
  EXPECT_NE(first, again);
}

TEST_F(CredentialStoreTest, DeletedSecretsStayDeleted) {
  ASSERT_TRUE(CredentialStore::Set("pass", "to be removed"));
  ASSERT_TRUE(CredentialStore::Delete("pass"));
  CredentialStore::Close();
  ASSERT_TRUE(CredentialStore::Open(dir.path()));
  EXPECT_EQ(CredentialStore::Get("pass"), std::nullopt);
}

TEST_F(CredentialStoreTest, ATamperedFileReadsAsAbsentWithAnErrorLogged) {
  ASSERT_TRUE(CredentialStore::Set("pass", "sealed secret"));
  CredentialStore::Close();
  const std::string good = ReadFile(Data());
  // Makes sure that the offsets 0, 5, 20 and the last byte, which are changed below, exist.
  ASSERT_GT(good.size(), 40u);

  struct Case {
    const char* name;
    std::string bytes;
  };
  // Changes a single bit in a copy, so each case starts from the good file and damages one place.
  auto flip = [&](std::size_t at) {
    std::string b = good;
    b[at] = static_cast<char>(b[at] ^ 0x01);
    return b;
  };
  const Case cases[] = {
      {"magic", flip(0)},
      {"nonce", flip(5)},
      {"ciphertext", flip(20)},
      {"tag", flip(good.size() - 1)},
      {"truncated", good.substr(0, good.size() - 3)},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Data(), c.bytes);
    const auto before = LastSeq();
    EXPECT_FALSE(CredentialStore::Open(dir.path()));
    EXPECT_EQ(CredentialStore::Get("pass"), std::nullopt);
    EXPECT_TRUE(ErrorLoggedSince(before, "integrity check"));
    // Open returned false, but the store is still closed so that the next case begins from
    // nothing.
    CredentialStore::Close();
  }

  // The untouched file still opens, and a write after a failed check replaces the bad file.
  WriteFile(Data(), good);
  ASSERT_TRUE(CredentialStore::Open(dir.path()));
  EXPECT_EQ(CredentialStore::Get("pass"), "sealed secret");
  CredentialStore::Close();
  WriteFile(Data(), flip(20));
  EXPECT_FALSE(CredentialStore::Open(dir.path()));
  // Set works even though Open has just failed. The reopening below proves that the new data
  // reached the disk and passes the check.
  ASSERT_TRUE(CredentialStore::Set("pass", "new secret"));
  CredentialStore::Close();
  ASSERT_TRUE(CredentialStore::Open(dir.path()));
  EXPECT_EQ(CredentialStore::Get("pass"), "new secret");
}

TEST_F(CredentialStoreTest, AFileSealedUnderAnotherKeyReadsAsAbsent) {
  ASSERT_TRUE(CredentialStore::Set("pass", "under the first key"));
  CredentialStore::Close();
  // With its key gone the data file is intact but cannot be unsealed, which must look the same to
  // the caller as a damaged file.
  fs::remove(dir.path() / "credentials.key");
  EXPECT_FALSE(CredentialStore::Open(dir.path()));
  EXPECT_EQ(CredentialStore::Get("pass"), std::nullopt);
}

TEST(CredentialStoreFiles, ALooseKeyFileIsNarrowedToTheOwner) {
  TempFolder dir;
  ASSERT_TRUE(CredentialStore::Open(dir.path()));
  ASSERT_TRUE(CredentialStore::Set("pass", "loose-key-secret"));
  CredentialStore::Close();
  // 0644 lets everyone read the key. Open must narrow the file and go on using the same key, since
  // a new one would make the stored secret unreadable.
  fs::permissions(dir.path() / "credentials.key", fs::perms(0644));
  ASSERT_TRUE(CredentialStore::Open(dir.path()));
  EXPECT_EQ(CredentialStore::Get("pass"), "loose-key-secret");
  EXPECT_EQ(Mode(dir.path() / "credentials.key"), 0600u);
  CredentialStore::Close();
}

}  // namespace
