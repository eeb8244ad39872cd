/*
 * Drives MainController through small screens built by hand, with the character and the battle put
 * into its static fields and the player's progress kept in PlayerPrefs. OpenScreen() opens a scene
 * and wires a controller to hidden windows, Hero() supplies the character before or after that,
 * and stepping the engine then lets the controller decide what to show. The last two tests leave
 * the controller aside: one follows the loading indicator's list of steps, the other the holder
 * object that a Singleton keeps across scene changes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameFixture.h"
#include "client/core/Configuration.h"
#include "client/core/CoreComponents.h"
#include "client/core/LoadingScript.h"
#include "client/core/MainController.h"
#include "client/core/SessionComponents.h"
#include "client/core/Singleton.h"
#include "client/net/NetComponents.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"

namespace {

using engine::GameObject;
using engine::PlayerPrefs;
using velmora::MainController;

class MainControllerTest : public velmora_test::GameTest {
 protected:
  // Scene and prefab files name their components by type, as the "Singleton" and "DontDestroy"
  // entries further down do, so the types must be registered before such a file is loaded.
  void RegisterComponents() override {
    engine::ui::RegisterUiComponents();
    velmora::RegisterCoreComponents();
    velmora::RegisterSessionComponents();
    velmora::RegisterNetComponents();
  }
  // Plain pointers to objects of the open screen, without ownership. Take a new Screen after each
  // change of scene.
  struct Screen {
    MainController* controller = nullptr;
    GameObject* rename = nullptr;
    GameObject* levelUp = nullptr;
    engine::ui::Text* levelText = nullptr;
    GameObject* rate = nullptr;
  };
  // A screen whose controller has its three windows, all hidden.
  Screen OpenScreen(const std::string& name) {
    Open(name);
    Screen s;
    auto hidden = [](const char* n) {
      GameObject& o = GameObject::Create(n);
      o.SetActive(false);
      return &o;
    };
    s.rename = hidden("RenameWindow");
    s.levelUp = hidden("LevelUpWindow");
    s.rate = hidden("RateButton");
    s.levelText = &GameObject::Create("LevelUpText").AddComponent<engine::ui::Text>();
    auto& o = GameObject::Create("MainController");
    // The fields are filled after AddComponent() but before the caller's next step, so whatever
    // the controller does on that step finds its windows.
    s.controller = &o.AddComponent<MainController>();
    s.controller->RenameWindow = s.rename;
    s.controller->LevelUpWindow = s.levelUp;
    s.controller->LevelUpText = s.levelText;
    s.controller->RateButton = s.rate;
    return s;
  }
  // Replaces the shared character with a new one. The fixed account id decides the key under which
  // the branch is stored, "branch_acc-7".
  static void Hero(int lvl, int branch = 0) {
    auto hero = std::make_shared<velmora::VelmoraCharacter>();
    hero->lvl = lvl;
    hero->skillsBranch = branch;
    hero->accountId = "acc-7";
    MainController::character = hero;
  }
};

TEST_F(MainControllerTest, StartWaitsInTwoSecondStepsUntilTheCharacterArrives) {
  Screen s = OpenScreen("World");
  engine().Step(1);  // Start
  // With checks about every 2 seconds, those near 2 s and 4 s find no character. It is set at 5 s,
  // the clock then stands at 5.5 s, and the check near 6 s falls within the last advance, which
  // ends at 7.5 s.
  engine().Advance(5);
  EXPECT_FALSE(s.rename->activeSelf());
  Hero(1);
  engine().Advance(0.5);  // the next 2-second check (just after 6 s) is still ahead
  EXPECT_FALSE(s.rename->activeSelf());
  engine().Advance(2.0);
  EXPECT_TRUE(s.rename->activeSelf());
  EXPECT_EQ(PlayerPrefs::GetInt("LevelUp"), 1);
}

TEST_F(MainControllerTest, FirstStartShowsRenameOnlyAndStoresTheBranch) {
  Hero(7, 3);
  Screen s = OpenScreen("World");
  engine().Step(2);
  EXPECT_TRUE(s.rename->activeSelf());
  EXPECT_FALSE(s.levelUp->activeSelf());
  EXPECT_TRUE(s.rate->activeSelf());  // level above 4, no rating yet
  EXPECT_EQ(PlayerPrefs::GetString("branch_acc-7"), "3");
  // The current level is stored without showing the level-up window, so levels reached before the
  // first start are not announced later.
  EXPECT_EQ(PlayerPrefs::GetInt("LevelUp"), 7);
  // Showing the rename window does not end the first start: the flag stays empty.
  EXPECT_EQ(PlayerPrefs::GetString("isFirstSign"), "");
}

TEST_F(MainControllerTest, LevelUpWindowShowsOncePerNewLevelAfterTheRename) {
  PlayerPrefs::SetString("isFirstSign", "false");
  PlayerPrefs::SetString("rate", "true");
  struct Step {
    int lvl;
    bool shown;
  };
  PlayerPrefs::SetInt("LevelUp", 1);
  // Each level is compared with the highest one stored, which begins at 1. Level 2 shows the
  // window and is stored, so the second 2 stays quiet; 4 shows it once although 3 was skipped; 3
  // is then below the stored 4 and changes nothing.
  const Step steps[] = {{1, false}, {2, true}, {2, false}, {4, true}, {3, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.lvl);
    Hero(step.lvl);
    Screen s = OpenScreen("World");
    engine().Step(2);
    EXPECT_EQ(s.levelUp->activeSelf(), step.shown);
    EXPECT_FALSE(s.rename->activeSelf());
    EXPECT_FALSE(s.rate->activeSelf());
    if (step.shown) {
      EXPECT_EQ(s.levelText->text, std::to_string(step.lvl));
    }
  }
  EXPECT_EQ(PlayerPrefs::GetInt("LevelUp"), 4);
}

TEST_F(MainControllerTest, LevelOneNeverShowsTheLevelUpWindow) {
  PlayerPrefs::SetString("isFirstSign", "false");
  // With 0 stored, level 1 would count as a new level by comparison alone, so it has to be
  // excluded by itself.
  PlayerPrefs::SetInt("LevelUp", 0);
  Hero(1);
  Screen s = OpenScreen("World");
  engine().Step(2);
  EXPECT_FALSE(s.levelUp->activeSelf());
}

TEST_F(MainControllerTest, AScreenWithoutWindowsStillRuns) {
  Hero(9);
  Open("Castle");
  // All window fields stay unset. Level 9 is above the level at which the rating button appears,
  // so the controller meets the missing button as well as the missing windows.
  GameObject::Create("MainController").AddComponent<MainController>();
  const auto mark = LogMark();
  engine().Step(2);
  EXPECT_TRUE(Logged(mark, "Is FirstSign: "));
}

TEST_F(MainControllerTest, AHeldBattleStoresTheCurrentScreenEachFrame) {
  OpenScreen("Castle");
  PlayerPrefs::SetString("PreviousScene", "World");
  engine().Step(2);
  // Without a battle, two steps leave the stored scene alone. Once a battle is set, a single step
  // overwrites it with the open screen's name.
  EXPECT_EQ(PlayerPrefs::GetString("PreviousScene"), "World");
  MainController::battle = std::make_shared<velmora::Battle>();
  engine().Step(1);
  EXPECT_EQ(PlayerPrefs::GetString("PreviousScene"), "Castle");
}

TEST_F(MainControllerTest, DiscordOpensTheConfiguredChatGroupLinkOnly) {
  // The link is a static value shared with other tests, so it is kept here and put back at the
  // end.
  const std::string saved = velmora::Configuration::chatGroupLink;
  struct Case {
    const char* link;
    const char* logged;
  };
  const Case cases[] = {
      {"https://chat.example/join", "Opening https://chat.example/join"},
      {"javascript:alert(1)", "only http and https web addresses are opened"},
      {"", "No chat-group link is configured"},
  };
  Screen s = OpenScreen("World");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    velmora::Configuration::chatGroupLink = c.link;
    // The mark is taken anew for each link, so a line logged for an earlier case cannot satisfy
    // this one.
    const auto mark = LogMark();
    s.controller->Discord();
    EXPECT_TRUE(Logged(mark, c.logged));
  }
  velmora::Configuration::chatGroupLink = saved;
}

TEST_F(MainControllerTest, LoadingIndicatorCountsStepsAndHidesWhenDone) {
  Open("LoadScene");
  auto& indicator = GameObject::Create("Loading");
  auto& bar = GameObject::Create("Bar").AddComponent<engine::ui::Slider>();
  // The object is hidden before the component is added, which holds back its creation code until
  // the slider has been assigned.
  indicator.SetActive(false);
  auto& loading = indicator.AddComponent<velmora::LoadingScript>();
  loading.loadingSlider = &bar;
  indicator.SetActive(true);  // created: the two steps are listed
  EXPECT_EQ(velmora::LoadingScript::loadingList.size(), 2u);
  EXPECT_FLOAT_EQ(bar.maxValue, 2);
  engine().Step(1);
  EXPECT_TRUE(indicator.activeSelf());
  velmora::LoadingScript::loadingList["Connection"] = true;
  engine().Step(1);
  // The slider shows the number of finished steps: one of two gives 1 against a maximum of 2. The
  // indicator hides only when both are true.
  EXPECT_FLOAT_EQ(bar.value, 1);
  EXPECT_TRUE(indicator.activeSelf());
  velmora::LoadingScript::loadingList["GetCharacter"] = true;
  engine().Step(1);
  EXPECT_FALSE(indicator.activeSelf());
}

TEST_F(MainControllerTest, SingletonMakesOneHolderThatOutlivesScreens) {
  // The tag must be spelled the same in the prefab and in the lookups below, letter for letter.
  content_.Write("prefabs/Holder.prefab.json",
                 R"({"object": {"name": "ResourceManger", "tag": "ResourceManger",
                     "components": [{"type": "DontDestroy"}]}})");
  content_.Write("scenes/Auth.scene.json",
                 R"({"objects": [{"name": "Singleton", "components": [{"type": "Singleton",
                     "fields": {"ResourceManager": {"prefab": "Holder"}}}]}]})");
  Open("Auth");
  engine().Step(1);
  GameObject* holder = GameObject::FindWithTag("ResourceManger");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(velmora::Singleton::InstanceResourceManager.get(), holder);
  // Coming back to Auth loads a second Singleton. It must find the holder that was kept and not
  // make another, so there is still one object and it is the same one.
  Open("World");
  Open("Auth");
  engine().Step(1);
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("ResourceManger").size(), 1u);
  EXPECT_EQ(GameObject::FindWithTag("ResourceManger"), holder);

  engine::Object::Destroy(holder);  // logout
  Open("Auth");
  engine().Step(1);
  GameObject* fresh = GameObject::FindWithTag("ResourceManger");
  ASSERT_NE(fresh, nullptr);
  // After the holder is destroyed, the shared reference must not block a new one: the next Auth
  // screen makes a holder and points the reference at it.
  EXPECT_EQ(velmora::Singleton::InstanceResourceManager.get(), fresh);
}

}  // namespace
