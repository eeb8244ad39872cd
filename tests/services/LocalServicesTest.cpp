// The services that need no peer: language names, translations, web addresses, test players.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "engine/core/Engine.h"
#include "engine/storage/Settings.h"
#include "services/Browser.h"
#include "services/SystemLanguage.h"
#include "services/TestPlayers.h"
#include "services/Translation.h"

#include <fstream>

namespace velmora_test {
namespace {

// The part before the underscore decides the language; region, character set and modifier do not
// matter, so "pt_BR.UTF-8@x" gives Portuguese. Locales with no known language give "Unknown".
TEST(SystemLanguage, LocalesGiveTheLanguagesEnglishName) {
  const std::pair<const char*, const char*> cases[] = {
      {"en_US.UTF-8", "English"},
      {"ru_RU.UTF-8", "Russian"},
      {"uk_UA", "Ukrainian"},
      {"de", "German"},
      {"pt_BR.UTF-8@x", "Portuguese"},
      {"C", "Unknown"},
      {"", "Unknown"},
      {"xx_YY", "Unknown"},
  };
  for (const auto& [locale, name] : cases) EXPECT_EQ(services::LanguageNameOfLocale(locale), name);
}

TEST(Translation, KeysComeFromTheTableOfTheLanguageThenEnglishThenTheKeyItself) {
  TempFolder dir;
  std::filesystem::create_directories(dir.path() / "i18n");
  // A is in both tables, B only in English and PUSH/NONE in neither, so the three lookups below
  // each stop at a different step of the fallback.
  std::ofstream(dir.path() / "i18n" / "en.json") << R"({"A": "a in English", "B": "b in English"})";
  std::ofstream(dir.path() / "i18n" / "ru.json") << R"({"A": "a по-русски"})";
  engine::EngineOptions options;
  options.contentRoot = dir.path();  // the tables are read from the engine's content folder
  engine::Engine engine(options);
  services::Translation::Load("ru");
  EXPECT_EQ(services::Translation::Translate("A"), "a по-русски");
  EXPECT_EQ(services::Translation::Translate("B"), "b in English");
  EXPECT_EQ(services::Translation::Translate("PUSH/NONE"), "PUSH/NONE");
  services::Translation::Load("../en");  // never a path out of the table folder
  // English text for A also shows that the Russian table loaded before is no longer used.
  EXPECT_EQ(services::Translation::Translate("A"), "a in English");
}

TEST(Browser, OnlyWebAddressesAreOpened) {
  for (const char* url :
       {"file:///etc/passwd", "javascript:alert(1)", "-h", "https://x y", "ftp://host/file"})
    EXPECT_FALSE(services::OpenURL(url)) << url;
}

// The longest accepted name has 32 characters, 26 letters and 6 digits; the same name with one
// more digit is refused. Dots, underscores and hyphens pass, but spaces, slashes and non-ASCII
// letters do not.
TEST(TestPlayers, NamesAreShortPlainWords) {
  for (const char* ok : {"bob", "B.o_b-1", "abcdefghijklmnopqrstuvwxyz012345"})
    EXPECT_TRUE(services::ValidTestPlayerName(ok)) << ok;
  for (const char* bad : {"", "bo b", "bob/..", "abcdefghijklmnopqrstuvwxyz0123456", "bøb"})
    EXPECT_FALSE(services::ValidTestPlayerName(bad)) << bad;
}

TEST(TestPlayers, WithoutADialogTheSignInFailsAndAnInvalidNameCountsAsCancelled) {
  services::SetPlayerPrompt(nullptr);
  // success starts as true so that the false expected below can only come from the callback. The
  // checks follow the call directly, so the answer must arrive before Authenticate returns.
  bool answered = false, success = true;
  services::GameServices::Authenticate([&](bool ok) {
    answered = true;
    success = ok;
  });
  EXPECT_TRUE(answered);
  EXPECT_FALSE(success);

  // The prompt answers within the call, so result is already filled when it is checked.
  services::SetPlayerPrompt([](const std::string&, auto answer) { answer("not valid!"); });
  services::SocialLoginResult result;
  services::SocialNetwork::LogInWithReadPermissions({"email"}, [&](const auto& r) { result = r; });
  EXPECT_TRUE(result.cancelled);

  services::SetPlayerPrompt([](const std::string&, auto answer) { answer("dana"); });
  services::GameServices::Configure(true, false);
  services::GameServices::Authenticate([&](bool ok) { success = ok; });
  EXPECT_TRUE(success);
  // The code carries the name given at the prompt: "dana" becomes "gs:dana".
  EXPECT_EQ(services::GameServices::GetServerAuthCode(), "gs:dana");
  // The prompt outlives the test, so it is cleared for the tests that follow.
  services::SetPlayerPrompt(nullptr);
}

}  // namespace
}  // namespace velmora_test
