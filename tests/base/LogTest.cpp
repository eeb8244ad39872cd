/*
 * Checks that registered secrets are masked wherever a line ends up, and that the log, crash and
 * analytics files and the ring of recent lines keep what they should. Tests of the files start the
 * log in a temporary folder, write to it and read the files back through ReadFile or JsonLines.
 * The secrets a test registers are not taken back afterwards, so the text of a new test should not
 * contain one used elsewhere here.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "TempFolder.h"
#include "engine/log/CrashLog.h"
#include "engine/log/Log.h"

namespace fs = std::filesystem;
namespace elog = engine::log;

namespace {

using TempDir = velmora_test::TempFolder;

// A missing file reads as an empty string and raises no failure, so a check that some text is
// absent would pass on it.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Each line has to be a whole JSON document; an empty line fails as well. A missing file gives no
// entries, so callers assert the count before they index.
std::vector<rapidjson::Document> JsonLines(const fs::path& p) {
  std::vector<rapidjson::Document> docs;
  std::istringstream in(ReadFile(p));
  for (std::string line; std::getline(in, line);) {
    rapidjson::Document d;
    d.Parse(line.c_str());
    EXPECT_FALSE(d.HasParseError()) << line;
    docs.push_back(std::move(d));
  }
  return docs;
}

struct RedactCase {
  // Also becomes the last part of the test's name, so it must be unique and made of letters,
  // digits or underscores.
  const char* name;
  std::vector<std::string> secrets;
  std::string text;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of a case rather than its
// raw bytes.
void PrintTo(const RedactCase& c, std::ostream* os) {
  *os << c.name;
}

class RedactTest : public ::testing::TestWithParam<RedactCase> {};

TEST_P(RedactTest, ReplacesEveryFormOfARegisteredSecret) {
  for (const auto& s : GetParam().secrets) elog::RegisterSecret(s);
  EXPECT_EQ(elog::Redact(GetParam().text), GetParam().expected);
}

// In "xabcd12cdefx" the two secrets share "12", and the whole stretch must become one mask;
// replacing them in turn would leave "cdef" or "abcd" readable. The short cases fix the limit: the
// five letters "Castl" are left alone, the six of "Castle" are masked.
INSTANTIATE_TEST_SUITE_P(
    Forms, RedactTest,
    ::testing::Values(
        RedactCase{"Whole", {"tok123"}, "a tok123 b tok123", "a *** b ***"},
        RedactCase{
            "PercentEncodedUpperHex", {"p@ss word/+"}, "q=p%40ss%20word%2F%2B&x=1", "q=***&x=1"},
        RedactCase{"PercentEncodedLowerHex", {"k/y=1z"}, "q=k%2fy%3d1z", "q=***"},
        RedactCase{"FormEncoded", {"two words!"}, "body=two+words%21", "body=***"},
        RedactCase{"JsonEscaped", {"qu\"ote\\d"}, R"({"p":"qu\"ote\\d"})", R"({"p":"***"})"},
        RedactCase{"OverlappingSecrets", {"abcd12", "12cdef"}, "xabcd12cdefx", "x***x"},
        RedactCase{"EmptySecretIsIgnored", {""}, "nothing to hide", "nothing to hide"},
        // A few letters are no secret worth hiding: masking them would garble every line.
        RedactCase{"AShortTextIsNoSecret",
                   {"t", "tr", "tru", "true", "Sc", "Castl"},
                   R"({"ok":true} Scene "Castle" loaded)",
                   R"({"ok":true} Scene "Castle" loaded)"},
        RedactCase{"SixCharactersAreASecret", {"Castle"}, R"(Scene "Castle")", R"(Scene "***")"},
        RedactCase{"APrefixOfASecretIsKept",
                   {"zzsecretzz"},
                   "zzsecretz is not the secret",
                   "zzsecretz is not the secret"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogSinks, ARegisteredSecretReachesNoSinkWholeOrUrlEncoded) {
  TempDir dir;
  // The slash, space, plus and equals signs make the plain and the encoded form differ, while
  // "Sg7" and "Tok" read the same in both. Searching for those two therefore finds either form,
  // and a half-masked one too.
  const std::string secret = "Sg7/Tok en+==";
  const std::string encoded = "Sg7%2FTok%20en%2B%3D%3D";
  elog::RegisterSecret(secret);

  // Capturing starts before Init and ends after Shutdown, so whatever those two print is checked
  // as well.
  testing::internal::CaptureStderr();
  elog::Init(dir.path());
  elog::Info("token is " + secret);
  elog::Warning("request https://x/y?token={}&accountId=7", encoded);
  elog::Error("failed with {}", secret);
  // Goes past the elog functions, so masking done only inside them would miss this line.
  spdlog::info("direct spdlog line {}", secret);
  engine::CrashLog::SetCustomKey("token", secret);
  // The secret is used as a key here, since names must be masked like values.
  engine::CrashLog::SetCustomKey(secret, "as key");
  engine::CrashLog::Log("crash line " + encoded);
  engine::CrashLog::SetUserId(secret);
  engine::CrashLog::RecordException(std::runtime_error("thrown with " + secret));
  engine::CrashLog::RecordException("plain " + encoded);
  engine::Analytics::LogEvent("signin " + secret, {{"code", secret}, {secret, encoded}});
  // Shutdown comes before the files are read, so lines still buffered have been written.
  elog::Shutdown();
  const std::string console = testing::internal::GetCapturedStderr();

  std::string ring;
  for (const auto& line : elog::RecentLines()) ring += line.text + "\n";

  const std::pair<const char*, std::string> sinks[] = {
      {"console", console},
      {"velmora.log", ReadFile(dir.path() / "velmora.log")},
      {"ring", ring},
      {"crashlog.jsonl", ReadFile(dir.path() / "crashlog.jsonl")},
      {"analytics.jsonl", ReadFile(dir.path() / "analytics.jsonl")}};
  for (const auto& [name, text] : sinks) {
    EXPECT_EQ(text.find("Sg7"), std::string::npos) << name << ":\n" << text;
    EXPECT_EQ(text.find("Tok"), std::string::npos) << name << ":\n" << text;
    // An empty or missing sink would pass the two checks above, so each must also show a mask.
    EXPECT_NE(text.find("***"), std::string::npos) << name << " got no line:\n" << text;
  }
}

TEST(CrashLogSink, AnExceptionEntryCarriesTheCustomKeysAndUserIdSetBeforeIt) {
  TempDir dir;
  elog::Init(dir.path());
  engine::CrashLog::SetCustomKey("MainController", "stack text");
  engine::CrashLog::SetUserId("account-42");
  engine::CrashLog::Log("a log line");
  engine::CrashLog::RecordException(std::runtime_error("boom"));
  engine::Analytics::LogEvent("level_up", {{"level", "5"}});
  elog::Shutdown();

  auto crash = JsonLines(dir.path() / "crashlog.jsonl");
  // One entry each for the key, the user, the log line and the exception, in the order of the
  // calls; the event goes to its own file. The assertion stops the test here because the lines
  // below index up to 3.
  ASSERT_EQ(crash.size(), 4u);
  EXPECT_STREQ(crash[0]["type"].GetString(), "key");
  EXPECT_STREQ(crash[1]["type"].GetString(), "user");
  EXPECT_STREQ(crash[2]["message"].GetString(), "a log line");
  const auto& ex = crash[3];
  EXPECT_STREQ(ex["type"].GetString(), "exception");
  EXPECT_STREQ(ex["what"].GetString(), "boom");
  // The exception entry repeats the key and user set earlier, so it can be read without the
  // entries before it.
  EXPECT_STREQ(ex["keys"]["MainController"].GetString(), "stack text");
  EXPECT_STREQ(ex["userId"].GetString(), "account-42");
  for (const auto& d : crash) EXPECT_TRUE(d.HasMember("time"));

  auto events = JsonLines(dir.path() / "analytics.jsonl");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_STREQ(events[0]["event"].GetString(), "level_up");
  EXPECT_STREQ(events[0]["params"]["level"].GetString(), "5");
}

TEST(CrashLogSink, ReportsAppendAcrossRunsInTheSameFolder) {
  TempDir dir;
  // Each pass is a full Init and Shutdown on one folder. If the second Init emptied the files,
  // "run 0" would be missing.
  for (int run = 0; run < 2; ++run) {
    elog::Init(dir.path());
    engine::CrashLog::Log("run " + std::to_string(run));
    elog::Info("run {}", run);
    elog::Shutdown();
  }
  EXPECT_EQ(JsonLines(dir.path() / "crashlog.jsonl").size(), 2u);
  const auto text = ReadFile(dir.path() / "velmora.log");
  EXPECT_NE(text.find("run 0"), std::string::npos);
  EXPECT_NE(text.find("run 1"), std::string::npos);
}

TEST(LogSinks, AWarningWritesOutTheLinesBeforeItAtOnce) {
  TempDir dir;
  elog::Init(dir.path());
  elog::Info("an info line before the warning");
  elog::Warning("the warning itself");
  // Read before Shutdown on purpose: closing the log would write the lines out anyway and the test
  // would prove nothing.
  const auto text = ReadFile(dir.path() / "velmora.log");
  EXPECT_NE(text.find("an info line before the warning"), std::string::npos) << text;
  EXPECT_NE(text.find("the warning itself"), std::string::npos) << text;
  elog::Shutdown();
}

TEST(LogSinks, ALongTextIsCutInTheFileWithItsLengthAndKeptWholeInTheRing) {
  TempDir dir;
  const std::string secret = "cut-secret-7781";
  elog::RegisterSecret(secret);
  // A secret just before the cut and two-byte characters across it.
  std::string accents;
  for (int i = 0; i < 10; ++i) accents += "\xc3\xa9";
  // The secret's 15 characters shrink to a mask of 3, so the accents start after 2043 bytes.
  // Masking has to come before cutting, or the cut would split the secret and leave a piece that
  // no longer matches.
  const std::string text = std::string(2040, 'a') + secret + accents + std::string(3000, 'b');
  // The length after masking, 2040 + 3 + 20 + 3000 = 5063, is the one the file must name.
  const std::size_t redacted = 2040 + 3 + accents.size() + 3000;
  elog::Init(dir.path());
  elog::Info(text);
  elog::Shutdown();
  const auto file = ReadFile(dir.path() / "velmora.log");
  EXPECT_EQ(file.find("cut-secret"), std::string::npos);
  EXPECT_EQ(file.find("bbbb"), std::string::npos) << "the tail is cut";
  // The cut falls inside a character, so it ends before it.
  EXPECT_NE(
      file.find("***" + accents.substr(0, 4) + "... (" + std::to_string(redacted) + " bytes)"),
      std::string::npos)
      << file.substr(file.size() > 120 ? file.size() - 120 : 0);
  const auto ring = elog::RecentLines();
  ASSERT_FALSE(ring.empty());
  EXPECT_EQ(ring.back().text.size(), redacted) << "the ring keeps the whole line";
}

TEST(RecentLines, KeepsTheLastLinesInOrderAndFiltersBySequence) {
  // With the warning this writes six lines more than the ring holds, so at least the first six
  // must have dropped out.
  for (std::size_t i = 0; i < elog::kRecentLines + 5; ++i) elog::Info("ring line {}", i);
  elog::Warning("the warning");
  const auto all = elog::RecentLines();
  ASSERT_EQ(all.size(), elog::kRecentLines);
  for (std::size_t i = 1; i < all.size(); ++i) EXPECT_EQ(all[i].seq, all[i - 1].seq + 1);
  EXPECT_EQ(all.back().text, "the warning");
  EXPECT_EQ(all.back().level, "warning");

  // The number given is itself left out: if the last line is 100, asking from 98 returns 99 and
  // 100.
  const auto tail = elog::RecentLines(all.back().seq - 2);
  ASSERT_EQ(tail.size(), 2u);
  EXPECT_EQ(tail[0].text, fmt::format("ring line {}", elog::kRecentLines + 4));
  EXPECT_TRUE(elog::RecentLines(all.back().seq).empty());
}

// A realm registers every token it hands out and every password tried; a flood of sign-in attempts
// must not grow the list (and the cost of every line) without bound.
TEST(Secrets, OnlyTheNewestAreKeptAndTheOldestGoFirst) {
  // Repeats the logger's own limit, so the two must change together.
  constexpr std::size_t kKept = 2048;
  // Padding to five digits keeps any name from being the start of another; otherwise masking
  // number 1 would also change the text of number 10.
  const auto name = [](std::size_t i) { return fmt::format("flood-secret-{:05}", i); };
  // Registers 0 to 2048, which is 2049 names and one too many, so number 0 has to go.
  for (std::size_t i = 0; i <= kKept; ++i) elog::RegisterSecret(name(i));
  EXPECT_EQ(elog::Redact(name(0)), name(0)) << "the oldest was dropped";
  EXPECT_EQ(elog::Redact(name(1)), "***");
  EXPECT_EQ(elog::Redact(name(kKept)), "***");
  // Registering a kept secret again changes nothing.
  elog::RegisterSecret(name(1));
  // Number 1 is still the oldest, because registering it again did not move it to the end. The new
  // name pushes it out and leaves 2 to 2049.
  elog::RegisterSecret(name(kKept + 1));
  EXPECT_EQ(elog::Redact(name(1)), name(1));
  EXPECT_EQ(elog::Redact(name(2)), "***");
}

}  // namespace
