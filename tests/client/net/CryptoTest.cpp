/*
 * Encrypts with Crypto and decrypts with the openssl command-line tool under keys written out by
 * hand, so an error made alike in both directions cannot hide. The plain tests cover how a
 * password becomes a key, the random initialisation vector and the Base64 conversion. The fixture
 * tests run OpenChest and SendReward against the recording peer and decrypt the bodies it
 * received. A password is decoded from Base64, read as UTF-8 text, and then cut or padded with
 * zeros to 32 bytes. The machine needs a shell with openssl, od and tr.
 */
#include "client/net/Crypto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "ApiTestKit.h"
#include "TempFolder.h"
#include "protocol/Json.h"

namespace {

using namespace velmora;
namespace fs = std::filesystem;

// A folder of its own for the files handed to the command-line tool.
using velmora_test::TempFolder;

// Runs the command through the shell and returns its standard output. Bytes are appended by count,
// so zero bytes in the output are kept.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  // An empty string would look like a successful decryption of an empty text, which these tests
  // expect in places, so a failed start returns a visible marker instead.
  if (pipe == nullptr) return "<could not run>";
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Bytes of a Base64 text as lower-case hex, decoded by the command-line tool.
std::string HexOfBase64(const TempFolder& folder, const std::string& base64) {
  // The tool's -A option reads the Base64 as one line. In od, -An drops the offsets and -v stops
  // repeated rows from being shortened to an asterisk; tr then joins the digits. The two bytes
  // "AB" come out as 4142.
  const fs::path file = folder.Write("b64", base64 + "\n");
  return RunCommand("openssl base64 -d -A -in '" + file.string() +
                    "' | od -An -v -tx1 | tr -d ' \\n'");
}

// The plain text, decrypted by the command-line tool with the given key.
std::string OpensslDecrypt(const AESEncryptedText& encrypted, const std::string& keyHex) {
  TempFolder folder;
  // The salt field carries the initialisation vector in Base64, while -iv expects hex. With -K the
  // key is used as given, so the tool derives nothing from a password.
  const std::string ivHex = HexOfBase64(folder, encrypted.salt.value_or(""));
  const fs::path cipher = folder.Write("cipher", encrypted.encryptedText.value_or("") + "\n");
  return RunCommand("openssl enc -d -aes-256-cbc -K " + keyHex + " -iv " + ivHex +
                    " -base64 -A -in '" + cipher.string() + "'");
}

// Two hex digits stand for one byte. A ten-byte password has 20 digits, and Zeros(22) adds 44,
// which makes the 64 digits of a 32-byte key.
std::string Zeros(std::size_t bytes) {
  return std::string(bytes * 2, '0');
}

// Every password is tried with every text, six by five. In the malformed row a bad byte becomes
// efbfbd, the three UTF-8 bytes of U+FFFD; with 616263 that makes six bytes, so Zeros(26) fills
// the key to 32.
TEST(CryptoTest, EachEncryptionDecryptsWithTheCommandLineToolUnderTheDerivedKey) {
  const struct {
    const char* what;
    std::string password;
    std::string keyHex;
  } passwords[] = {
      {"32 bytes", "MDEyMzQ1Njc4OTAxMjM0NTY3ODkwMTIzNDU2Nzg5MDE=",
       "3031323334353637383930313233343536373839303132333435363738393031"},
      {"10 bytes, padded with zeros", "MDEyMzQ1Njc4OQ==", "30313233343536373839" + Zeros(22)},
      {"40 bytes, cut to 32", "YWJjZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXowMTIzNDU2Nzg5QUJDRA==",
       "6162636465666768696a6b6c6d6e6f707172737475767778797a303132333435"},
      {"empty: all zeros", "", Zeros(32)},
      {"malformed UTF-8 reads as U+FFFD", "/2FiYw==", "efbfbd616263" + Zeros(26)},
      {"a cut-off sequence reads as U+FFFD", "4oKsww==", "e282acefbfbd" + Zeros(26)},
  };
  // The lengths matter for the block padding: the empty text still fills one block, and a text of
  // exactly 16 bytes needs a second one. The last text has characters of several bytes each.
  const std::string texts[] = {"tok&en=1/x", "1700000000", "", "exactly16bytes!!", "Лена ✓"};
  for (const auto& p : passwords) {
    for (const auto& text : texts) {
      const AESEncryptedText encrypted = Crypto::Encrypt(text, p.password);
      EXPECT_FALSE(encrypted.secret.has_value());
      EXPECT_EQ(OpensslDecrypt(encrypted, p.keyHex), text) << p.what << ", text \"" << text << "\"";
    }
  }
}

TEST(CryptoTest, TheInitialisationVectorIsSixteenRandomBytesAndLogged) {
  // Takes the number of the newest log line before encrypting, or 0 for an empty log, so that
  // RecentLines(since) later returns just the lines that followed.
  const std::uint64_t since = [] {
    const auto lines = engine::log::RecentLines();
    return lines.empty() ? 0 : lines.back().seq;
  }();
  // Text and password are the same both times, so a difference in the cipher text can come only
  // from the initialisation vector.
  const auto a = Crypto::Encrypt("same text", "MDEyMzQ1Njc4OQ==");
  const auto b = Crypto::Encrypt("same text", "MDEyMzQ1Njc4OQ==");
  EXPECT_NE(a.salt, b.salt);
  EXPECT_NE(a.encryptedText, b.encryptedText);
  EXPECT_EQ(Crypto::FromBase64(*a.salt).size(), 16u);
  // One block of cipher text for a text shorter than a block.
  EXPECT_EQ(Crypto::FromBase64(*a.encryptedText).size(), 16u);

  std::vector<std::string> lines;
  for (const auto& line : engine::log::RecentLines(since)) lines.push_back(line.text);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "salt: " + *a.salt), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "salt: " + *b.salt), lines.end());
}

TEST(CryptoTest, APasswordThatIsNotBase64IsRefused) {
  // The cases are a length that is not a multiple of four, padding in the middle, a character
  // outside the alphabet, nothing but padding, and more text after the padding.
  for (const char* password : {"abc", "ab=c", "a!bc", "====", "QQ==QQ=="}) {
    EXPECT_THROW(Crypto::Encrypt("text", password), CryptoError) << password;
  }
  EXPECT_NO_THROW(Crypto::Encrypt("text", "MDEy\nMzQ1"));  // line breaks are ignored
}

TEST(CryptoTest, Base64RoundTripsEveryLength) {
  std::vector<unsigned char> bytes;
  // The byte is added at the end of the loop, so round n tests exactly n bytes, starting with
  // none. Lengths 0 to 69 cover each remainder of three, and so zero, one and two padding
  // characters.
  for (int n = 0; n < 70; ++n) {
    const std::string text = Crypto::ToBase64(bytes.data(), bytes.size());
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(Crypto::FromBase64(text), bytes) << n;
    bytes.push_back(static_cast<unsigned char>(n * 37 + 11));
  }
}

class EncryptedOperationsTest : public ::testing::Test, public velmora_test::ApiFixture {
 protected:
  static constexpr const char* kPass = "MDEyMzQ1Njc4OQ==";
  // The key worked out by hand for kPass: ten bytes, 30 to 39 in hex, followed by 22 zero bytes.
  // The two constants must be changed together.
  const std::string kKey = "30313233343536373839" + Zeros(22);
  void SetUp() override { Configuration::pass = kPass; }
};

TEST_F(EncryptedOperationsTest, OpenChestSendsTheSessionTokenEncrypted) {
  Answer(200, "[]");
  ASSERT_TRUE(Finish(api->OpenChest(41, false, true, {})));
  ASSERT_EQ(Seen().size(), 1u);
  const auto body = Decode<AESEncryptedText>(Seen()[0].body);
  ASSERT_TRUE(body);
  EXPECT_EQ(OpensslDecrypt(*body, kKey), velmora_test::kToken);
}

TEST_F(EncryptedOperationsTest, SendRewardSendsTheTokenAndTheTimeEncryptedWithTheRewards) {
  Answer(200, "true");
  auto reward = std::make_shared<Reward>();
  reward->id = 77;
  reward->rewardsType = RewardsType::GOLD;
  // The times before and after enclose the moment of sending. All are cut to whole seconds, so the
  // bounds are inclusive: 100.9 and 101.2 allow 100 or 101.
  const auto before = std::chrono::system_clock::now();
  bool answer = false;
  ASSERT_TRUE(
      Finish(api->SendReward([&](bool ok) { answer = ok; }, std::vector<Ptr<Reward>>{reward})));
  const auto after = std::chrono::system_clock::now();
  EXPECT_TRUE(answer);

  ASSERT_EQ(Seen().size(), 1u);
  const auto body = Decode<RewardReq>(Seen()[0].body);
  // Checks each optional part before it is read. encryptedText holds the token and secret holds
  // the time, and each is decrypted on its own.
  ASSERT_TRUE(body && body->encryptedText && body->secret && body->rewards);
  EXPECT_EQ(OpensslDecrypt(*body->encryptedText, kKey), velmora_test::kToken);
  const long long sentAt = std::stoll(OpensslDecrypt(*body->secret, kKey));
  using std::chrono::seconds;
  EXPECT_GE(sentAt, std::chrono::duration_cast<seconds>(before.time_since_epoch()).count());
  EXPECT_LE(sentAt, std::chrono::duration_cast<seconds>(after.time_since_epoch()).count());
  ASSERT_EQ(body->rewards->size(), 1u);
  EXPECT_EQ(body->rewards->at(0)->id, 77);
  EXPECT_EQ(body->rewards->at(0)->rewardsType, RewardsType::GOLD);
}

TEST_F(EncryptedOperationsTest, APasswordThatIsNotBase64EndsTheOperationBeforeSending) {
  Configuration::pass = "not base64!";
  // The spaces and the exclamation mark are not Base64 characters, so Encrypt refuses the
  // password. The routine must still end normally, without a request or a callback.
  bool called = false;
  ASSERT_TRUE(Finish(api->OpenChest(1, true, false, [&](auto, bool) { called = true; })));
  ASSERT_TRUE(Finish(api->SendReward([&](bool) { called = true; }, std::nullopt)));
  // Runs a few more frames, so a request sent late would still reach the peer and be noticed.
  Step(5);
  EXPECT_TRUE(Seen().empty());
  EXPECT_FALSE(called);
}

TEST_F(EncryptedOperationsTest, SendRewardLeavesBreadcrumbsForMissingValuesButStillSends) {
  TempFolder data;
  // Write returns the path of the probe file, and its parent is the folder where the log is to put
  // its files. The probe's content is not used.
  engine::log::Init(data.Write("probe", "").parent_path());
  state::FireAuth::VelmoraToken.reset();
  Configuration::pass = "";
  Answer(200, "false");
  ASSERT_TRUE(Finish(api->SendReward({}, std::nullopt)));
  // The log is shut down before the crash log is opened, so the file is no longer being written
  // while it is read.
  engine::log::Shutdown();
  std::ifstream crashLog(data.Write("probe", "").parent_path() / "crashlog.jsonl");
  const std::string breadcrumbs((std::istreambuf_iterator<char>(crashLog)),
                                std::istreambuf_iterator<char>());
  EXPECT_NE(breadcrumbs.find("SendReward: the session token is not set"), std::string::npos);
  EXPECT_NE(breadcrumbs.find("SendReward: the payload password is not set"), std::string::npos);
  ASSERT_EQ(Seen().size(), 1u);
  const auto body = Decode<RewardReq>(Seen()[0].body);
  ASSERT_TRUE(body && body->encryptedText);
  // An empty password is the all-zero key; a missing token is sent as an empty text.
  EXPECT_EQ(OpensslDecrypt(*body->encryptedText, Zeros(32)), "");
}

}  // namespace
