// The first-visit tip pages: which screens show them, paging, and the seen marks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "GameFixture.h"
#include "client/presentation/PresentationComponents.h"
#include "client/presentation/Tutorial.h"
#include "client/presentation/TutorialPanel.h"
#include "engine/core/GameObject.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Text.h"
#include "services/SystemLanguage.h"
#include "services/Translation.h"

namespace velmora_test {
namespace {

using velmora::Tutorial;
using velmora::TutorialPanel;

// Drives the first-visit tips through screen loads and reads back the panel, its paging buttons
// and the seen marks in the preferences. SetUp writes a small English table and puts the watcher
// and its hidden panel on an object that survives loads; Visit then opens a screen and gives the
// watcher a frame to react. Whether tips appear depends on the stored mark and on a configuration
// setting, so both must be in place before the visit. The derived fixture replaces the small table
// with the game's own ones under a Russian locale and puts the locale and language back
// afterwards.
class TutorialTest : public GameTest {
 protected:
  void RegisterComponents() override { velmora::RegisterPresentationComponents(); }
  void SetUp() override {
    GameTest::SetUp();
    engine::Settings::Clear();
    // Only the world has all its texts here. The battle has two equal titles and no third one,
    // which the test of equal titles relies on; a key without a translation comes back as the key
    // itself.
    content_.Write("i18n/en.json", R"({
      "TUTORIAL/TITLE/WORLD/Page_1": "Map", "TUTORIAL/BODY/WORLD/Page_1": "Walk by tapping.",
      "TUTORIAL/TITLE/WORLD/Page_2": "Places", "TUTORIAL/BODY/WORLD/Page_2": "Castles.",
      "TUTORIAL/TITLE/WORLD/Page_3": "Hero", "TUTORIAL/BODY/WORLD/Page_3": "Your bar.",
      "TUTORIAL/TITLE/Battle/Page_1": "Same", "TUTORIAL/TITLE/Battle/Page_2": "Same"})");
    // Loaded after the file is written, since the table is read from it.
    services::Translation::Load("en");
    // The long-lived holder as the game has it: the watcher and its panel, kept across loads.
    auto& holder = engine::GameObject::Create("ResourceManger");
    tutorial_ = &holder.AddComponent<Tutorial>();
    auto& panelObject = engine::GameObject::Create("TutorialPanel", &holder.transform());
    panel_ = &panelObject.AddComponent<TutorialPanel>();
    panel_->Title = &engine::GameObject::Create("Title", &panelObject.transform())
                         .AddComponent<engine::ui::Text>();
    panel_->Body = &engine::GameObject::Create("Body", &panelObject.transform())
                        .AddComponent<engine::ui::Text>();
    next_ = &engine::GameObject::Create("NextButton", &panelObject.transform());
    prev_ = &engine::GameObject::Create("PrevButton", &panelObject.transform());
    panel_->NextButton = next_;
    panel_->PrevButton = prev_;
    // The panel starts hidden, so a panel seen as shown was opened by the watcher.
    panelObject.SetActive(false);
    tutorial_->TutorialPanel = &panelObject;
    // Without this the first Open would destroy the holder and leave the fixture's four pointers
    // dangling.
    engine::Object::DontDestroyOnLoad(holder);
  }
  void TearDown() override {
    engine::Settings::Clear();
    GameTest::TearDown();
  }
  // Loads the screen and lets the watcher see it.
  void Visit(const std::string& screen) {
    Open(screen);
    engine().Step(1);
  }
  bool PanelShown() const { return panel_->gameObject().activeSelf(); }
  std::string Title() const { return panel_->Title->text; }

  Tutorial* tutorial_ = nullptr;
  TutorialPanel* panel_ = nullptr;
  engine::GameObject* next_ = nullptr;
  engine::GameObject* prev_ = nullptr;
};

TEST_F(TutorialTest, EachScreenWithTipsShowsItsPagesAndOthersShowNone) {
  struct Case {
    const char* screen;
    int pages;
  };
  // Each screen comes up once, so the seen mark that Close leaves cannot hide the tips of a later
  // case.
  for (const Case& c : {Case{"World", 3}, Case{"Vendor", 3}, Case{"Inventory", 1},
                        Case{"Character", 2}, Case{"Skills", 2}, Case{"Battle", 3},
                        Case{"Castle", 0}, Case{"Arena", 0}, Case{"LoadScene", 0}}) {
    SCOPED_TRACE(c.screen);
    Visit(c.screen);
    EXPECT_EQ(PanelShown(), c.pages > 0);
    // Without pages there is no panel content to check and nothing to close.
    if (c.pages == 0) continue;
    EXPECT_EQ(static_cast<int>(panel_->Tips.size()), c.pages);
    EXPECT_EQ(panel_->sceneName, c.screen);
    EXPECT_FALSE(prev_->activeSelf()) << "no way back from the first page";
    EXPECT_EQ(next_->activeSelf(), c.pages > 1) << "the single page has no next button";
    panel_->Close();
  }
}

TEST_F(TutorialTest, PagingShowsTheButtonsOnlyWhereThereIsAPageToGoTo) {
  Visit("World");
  ASSERT_TRUE(PanelShown());
  EXPECT_EQ(Title(), "Map");
  EXPECT_EQ(panel_->Body->text, "Walk by tapping.");
  // True goes forward and false goes back; the index runs 0, 1, 2 over the three world pages.
  panel_->PressNext(true);
  EXPECT_EQ(Title(), "Places");
  EXPECT_TRUE(prev_->activeSelf());
  EXPECT_TRUE(next_->activeSelf());
  panel_->PressNext(true);
  EXPECT_EQ(Title(), "Hero");
  EXPECT_FALSE(next_->activeSelf()) << "the third world page is the last";
  panel_->PressNext(true);  // a stray press past the end stays on the page
  EXPECT_EQ(panel_->currentIndex, 2);
  // Two steps back from index 2 reach 0. Had the stray press moved the index to 3, they would end
  // on the second page.
  panel_->PressNext(false);
  panel_->PressNext(false);
  EXPECT_EQ(Title(), "Map");
  EXPECT_FALSE(prev_->activeSelf()) << "back on the first page";
  EXPECT_TRUE(next_->activeSelf());
}

TEST_F(TutorialTest, ClosedTipsStaySeenAndTipsLeftOpenComeBack) {
  Visit("World");
  ASSERT_TRUE(PanelShown());
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("Tutorial_World"))
      << "open tips are not seen yet: a program ending now shows them again";
  panel_->Close();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Tutorial_World"), 1);
  // Passing through another screen makes the return to the world a new visit.
  Visit("Castle");
  Visit("World");
  EXPECT_FALSE(PanelShown()) << "a screen visited again after its panel was closed";

  // Leaving a screen with its tips open removes them with it, and that counts as seen.
  Visit("Inventory");
  ASSERT_TRUE(PanelShown());
  // The castle has no tips of its own to replace the open ones, so the panel must go because its
  // screen was left. The mark is stored under the screen left behind, not the one entered.
  Visit("Castle");
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Tutorial_Inventory"), 1);
  Visit("Inventory");
  EXPECT_FALSE(PanelShown());
}

TEST_F(TutorialTest, PagesWithEqualTitlesAreBothKept) {
  Visit("Battle");
  // The pages are kept as a sequence of pairs. Keyed by title, the two equal ones would merge and
  // leave 2 entries instead of 3.
  ASSERT_EQ(panel_->Tips.size(), 3u);
  EXPECT_EQ(panel_->Tips[0].first, "Same");
  EXPECT_EQ(panel_->Tips[1].first, "Same");
  EXPECT_EQ(panel_->Tips[2].first, "TUTORIAL/TITLE/Battle/Page_3") << "an untranslated key shows";
}

TEST_F(TutorialTest, TheConfigurationCanKeepTheTipsAway) {
  // Must be set before the visit, when the watcher decides. No mark is stored either, so the tips
  // still count as unseen.
  engine::Settings::Set("tutorial", "off");
  Visit("World");
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("Tutorial_World"));
}

// The game's own translation tables on a device set to Russian.
class RussianTipsTest : public TutorialTest {
 protected:
  void SetUp() override {
    TutorialTest::SetUp();
    // Copied into a string at once, because setenv may invalidate the pointer getenv returned. An
    // empty optional means the variable was not set, which differs from being set to nothing.
    if (const char* was = std::getenv("LC_ALL")) locale_ = was;
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    // Replaces the small English file from the base SetUp. The table in memory stays as it was
    // until the test calls Load.
    for (const char* table : {"en.json", "ru.json"}) {
      std::ifstream in(std::filesystem::path(VELMORA_SOURCE_DIR) / "content/i18n" / table);
      std::stringstream text;
      text << in.rdbuf();
      content_.Write(std::string("i18n/") + table, text.str());
    }
  }
  void TearDown() override {
    if (locale_) {
      setenv("LC_ALL", locale_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
    // The loaded language is shared by the whole process, so English is put back for the tests
    // that follow.
    services::Translation::Load("en");
    TutorialTest::TearDown();
  }
  std::optional<std::string> locale_;
};

TEST_F(RussianTipsTest, ARussianDeviceShowsEveryTipInRussian) {
  ASSERT_EQ(services::SystemLanguageCode(), "ru");
  services::Translation::Load(services::SystemLanguageCode());
  Visit("World");
  ASSERT_TRUE(PanelShown());
  EXPECT_EQ(Title(), "Карта мира");
  panel_->Close();
  // Every page of every screen has its own Russian text, not the English one or the bare key.
  for (const char* screen : {"World", "Vendor", "Inventory", "Character", "Skills", "Battle"}) {
    const auto* pages = TutorialPanel::PagesOf(screen);
    ASSERT_NE(pages, nullptr) << screen;
    for (const auto& page : *pages) {
      for (const char* key : {page.title, page.body}) {
        // Load switches the one current table, so the language is changed for each key and the
        // text is copied into a string before the next switch.
        services::Translation::Load("ru");
        const std::string russian = services::Translation::Translate(key);
        services::Translation::Load("en");
        const std::string english = services::Translation::Translate(key);
        EXPECT_NE(russian, key) << key;
        EXPECT_NE(russian, english) << key;
        // Cyrillic letters take two bytes in UTF-8, starting 0xD0 or 0xD1.
        EXPECT_NE(russian.find('\xD0'), std::string::npos) << key;
      }
    }
  }
}

}  // namespace
}  // namespace velmora_test
