/*
 * Loads the game's real screens from the content folder and checks that their objects, components
 * and handlers are joined up as the code expects. Most tests hold a ScreenFile, step the engine
 * once or twice, look objects up by path and then invoke click handlers or set toggles directly,
 * without a pointer. Character, preferences and similar state are global, so they are reset around
 * each test. The driver test works on that global state alone and needs no engine.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <optional>
#include <string>

#include "ComponentOf.h"
#include "GameFixture.h"
#include "client/app/GameComponents.h"
#include "client/core/LoadingScript.h"
#include "client/core/MainController.h"
#include "client/inventory/ItemInfoWindow.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/driver/CoreCommands.h"
#include "engine/driver/Driver.h"
#include "engine/gfx/Sprite.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace {

// One screen loaded from the game's own content folder, with the global game state reset before
// and after.
class ScreenFile {
 public:
  // Components are registered before the scene is loaded, so that the loader can create them.
  // Several tests in this process do the same, so registering must bear being repeated.
  explicit ScreenFile(const std::string& name) {
    velmora::RegisterGameComponents();
    const auto content = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
    velmora_test::ResetGameState();
    engine::EngineOptions options;
    options.contentRoot = content;
    // The engine sits in an optional so that it can be built after the reset and taken down at a
    // chosen moment.
    engine_.emplace(options);
    engine_->LoadSceneNow(name);
  }
  ~ScreenFile() {
    // The engine has to go first. Left to the member's own destruction it would outlive the second
    // reset, and a scene being torn down could then leave its traces in the clean state.
    engine_.reset();
    velmora_test::ResetGameState();
  }
  // The reference is good only while this ScreenFile lives.
  engine::Engine& engine() { return *engine_; }

 private:
  std::optional<engine::Engine> engine_;
};

// Every screen of the game loads from its file, runs, and shows its title.
TEST(SceneFiles, EveryScreenLoadsAndShowsItsTitle) {
  velmora::RegisterGameComponents();
  const std::filesystem::path content = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
  for (const char* screen : velmora_test::kScreens) {
    SCOPED_TRACE(screen);
    velmora_test::ResetGameState();
    engine::EngineOptions options;
    options.contentRoot = content;
    // A new engine for each screen is destroyed at the end of its round, before the next reset, so
    // no screen sees objects of the one before it.
    engine::Engine engine(options);
    ASSERT_NO_THROW(engine.LoadSceneNow(screen));
    engine.Step(3);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), screen);
    // The path is fixed, so a new screen has to keep its title at Canvas/Panel/Title to pass.
    engine::GameObject* title = engine::GameObject::FindByPath("Canvas/Panel/Title");
    ASSERT_NE(title, nullptr);
    auto* text = title->GetComponent<engine::ui::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->text.empty());
  }
  velmora_test::ResetGameState();
}

TEST(SceneFiles, TheArenaTeamsButtonTogglesItsWindow) {
  ScreenFile screen("Arena");
  engine::Engine& engine = screen.engine();
  engine.Step(1);
  // The window starts hidden, so the lookup by path has to find inactive objects too.
  engine::GameObject* window = engine::GameObject::FindByPath("Canvas/TeamWindow");
  engine::GameObject* button = engine::GameObject::FindByPath("Canvas/Teams");
  ASSERT_TRUE(window && button);
  auto* click = button->GetComponent<engine::ui::Button>();
  ASSERT_NE(click, nullptr);
  EXPECT_FALSE(window->activeSelf());
  // Runs the button's handlers directly, so the test depends neither on layout nor on what lies
  // under the pointer.
  click->onClick.Invoke();
  EXPECT_TRUE(window->activeSelf());
  click->onClick.Invoke();
  EXPECT_FALSE(window->activeSelf());
}

TEST(SceneFiles, TheWorldRateButtonOpensTheRatingWindowWhoseStarsAnswer) {
  ScreenFile screen("World");
  engine::Engine& engine = screen.engine();
  engine.Step(1);
  engine::GameObject* button = engine::GameObject::FindByPath("Canvas/RateButton");
  engine::GameObject* window = engine::GameObject::FindByPath("Canvas/RateWindow");
  ASSERT_TRUE(button && window);
  auto* open = button->GetComponent<engine::ui::Button>();
  ASSERT_NE(open, nullptr);
  // Shows the button whatever state the loaded scene left it in, so that its hiding after a vote
  // can be checked at the end.
  button->SetActive(true);
  EXPECT_FALSE(window->activeSelf());
  open->onClick.Invoke();
  ASSERT_TRUE(window->activeSelf());

  // Draws the five stars as text, '*' for on and '.' for off. A '?' marks a star or toggle that is
  // missing, so a failure shows which one.
  auto lit = [] {
    std::string stars;
    for (int i = 1; i <= 5; ++i) {
      auto* star = engine::GameObject::FindByPath("Canvas/RateWindow/Stars/" + std::to_string(i));
      auto* toggle = star ? star->GetComponent<engine::ui::Toggle>() : nullptr;
      stars += toggle == nullptr ? '?' : toggle->isOn ? '*' : '.';
    }
    return stars;
  };
  const std::pair<const char*, const char*> taps[] = {
      {"3", "***.."}, {"1", "*...."}, {"2", "**..."}};
  for (const auto& [star, expected] : taps) {
    SCOPED_TRACE(star);
    auto* toggle = engine::GameObject::FindComponentByPath<engine::ui::Toggle>(
        std::string("Canvas/RateWindow/Stars/") + star);
    ASSERT_NE(toggle, nullptr);
    // A tap flips the toggle, as a click would. Star 3 goes on and lights 1 to 3. Star 1 is lit by
    // then, so its tap switches it off, yet the row must become "*....". Star 2 then goes on and
    // gives "**...". The rating follows the star tapped, not the state its toggle ended in.
    toggle->SetIsOn(!toggle->isOn);
    EXPECT_EQ(lit(), expected);
  }
  auto* message = engine::GameObject::FindByPath("Canvas/RateWindow/Message");
  ASSERT_NE(message, nullptr);
  auto* thanks = message->GetComponent<engine::ui::Text>();
  ASSERT_NE(thanks, nullptr);
  EXPECT_EQ(thanks->text, "Thank you!");
  // The vote is stored as the string "true", and the button that opened the window is hidden along
  // with it.
  EXPECT_EQ(engine::PlayerPrefs::GetString("rate"), "true");
  EXPECT_FALSE(button->activeSelf());
  EXPECT_TRUE(window->activeSelf()) << "up to three stars keep the window open";
  auto* close =
      engine::GameObject::FindComponentByPath<engine::ui::Button>("Canvas/RateWindow/Close");
  ASSERT_NE(close, nullptr);
  close->onClick.Invoke();
  EXPECT_FALSE(window->activeSelf());
}

TEST(SceneFiles, TheArenaMessageWindowShowsTheShopNoticeAndClosesByTimeOrTap) {
  ScreenFile screen("Arena");
  engine::Engine& engine = screen.engine();
  engine.Step(1);
  engine::GameObject* window = engine::GameObject::FindByPath("Canvas/SystemMessage");
  engine::GameObject* manager = engine::GameObject::Find("ScenesManager");
  ASSERT_TRUE(window && manager);
  auto* text =
      engine::GameObject::FindComponentByPath<engine::ui::Text>("Canvas/SystemMessage/Msg");
  ASSERT_NE(text, nullptr);
  // Both ways of closing use the same window, so the second round also shows that it can open
  // again after closing by time.
  for (const bool byTap : {false, true}) {
    SCOPED_TRACE(byTap ? "tap" : "time");
    // Coming from "World" makes the shop request end in the notice instead of a change of scene.
    // It is set in each round, so neither relies on what the other left.
    engine::PlayerPrefs::SetString("PreviousScene", "World");
    manager->SendMessage("LoadArenaVendor");
    ASSERT_TRUE(window->activeSelf());
    EXPECT_EQ(text->text, "Shop available in the castle only");
    if (byTap) {
      velmora_test::ComponentOf<engine::ui::Button>(*window).onClick.Invoke();
    } else {
      // The window must still be open after 1.5 and closed after 2.5 in all, so its delay may be
      // changed only between those two.
      engine.Advance(1.5);
      EXPECT_TRUE(window->activeSelf());
      engine.Advance(1);
    }
    EXPECT_FALSE(window->activeSelf());
    // The refused request must leave the player in the same scene.
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Arena");
  }
}

TEST(SceneFiles, TheSignInScreenMakesTheNetworkHolder) {
  ScreenFile screen("Auth");
  engine::Engine& engine = screen.engine();
  engine.Step(2);
  // The tag and the component name are looked up as strings, so their spelling has to stay the
  // same as in the content and the registration.
  engine::GameObject* holder = engine::GameObject::FindWithTag("ResourceManger");
  ASSERT_NE(holder, nullptr);
  EXPECT_NE(holder->GetComponent("WebsoketManager"), nullptr);
  EXPECT_TRUE(velmora::LoadingScript::loadingList["Connection"]);
}

}  // namespace

namespace {

TEST(DriverState, ShowsTheGlobalGameState) {
  velmora::RegisterGameComponents();
  engine::driver::RegisterCoreCommands();
  velmora_test::ResetGameState();
  auto hero = std::make_shared<velmora::VelmoraCharacter>();
  hero->accountId = "acc-5";
  hero->lvl = 4;
  velmora::MainController::character = hero;
  // Dispatch takes the request text and returns the answer directly, so no socket or client is
  // involved.
  const std::string answer = engine::driver::Dispatch(R"({"id":1,"cmd":"state"})");
  rapidjson::Document doc;
  doc.Parse(answer.c_str());
  ASSERT_TRUE(doc.IsObject()) << answer;
  ASSERT_TRUE(doc["ok"].GetBool()) << answer;
  const auto& state = doc["result"];
  // Turned into a string so that the contents are compared, not the pointers.
  EXPECT_EQ(std::string(state["character"]["accountId"].GetString()), "acc-5");
  EXPECT_EQ(state["character"]["lvl"].GetInt(), 4);
  // Parts of the state that are not set must still be there as null. Asking rapidjson for a member
  // that does not exist is an assertion failure, not a null.
  EXPECT_TRUE(state["battle"].IsNull());
  EXPECT_TRUE(state["Party"].IsNull());
  EXPECT_TRUE(state["PlayerPosition"].IsNull());
  // Drops the hero, which would otherwise stay in the global state for later tests.
  velmora_test::ResetGameState();
}

}  // namespace

namespace {

// The shared item window (copied onto screens that have none) loads with every label bound.
TEST(SceneFiles, TheSharedItemWindowBindsEveryLabel) {
  ScreenFile screen("Rewards");
  engine::GameObject& window = engine::InstantiatePrefab("ItemInfoWindow");
  auto* info = window.GetComponent<velmora::ItemInfoWindow>();
  ASSERT_NE(info, nullptr);
  // The list is written out by hand, so a label added to the window is checked only once it is
  // added here too.
  const velmora::ItemInfoWindow::TextRef* labels[] = {&info->ItemName,
                                                      &info->ItemLvl,
                                                      &info->ItemQuality,
                                                      &info->ItemTypeText,
                                                      &info->Attack,
                                                      &info->MAttack,
                                                      &info->Armor,
                                                      &info->MArmor,
                                                      &info->Strength,
                                                      &info->Agility,
                                                      &info->Intuition,
                                                      &info->Wisdom,
                                                      &info->Vitality,
                                                      &info->Intelligence,
                                                      &info->Block,
                                                      &info->CriticalReduction,
                                                      &info->CriticalPowerReduction,
                                                      &info->ArmorReduction,
                                                      &info->Evasion,
                                                      &info->Accuracy,
                                                      &info->Critical,
                                                      &info->CriticalPower,
                                                      &info->Counterattack,
                                                      &info->Parry,
                                                      &info->Mcritical,
                                                      &info->McriticalPower,
                                                      &info->MaxHP,
                                                      &info->MaxMP,
                                                      &info->ReqStrength,
                                                      &info->ReqAgility,
                                                      &info->ReqIntuition,
                                                      &info->ReqWisdom,
                                                      &info->ReqVitality,
                                                      &info->ReqIntelligence,
                                                      &info->price};
  // A label whose object is not found in the prefab shows up as a null reference.
  for (const auto* label : labels) EXPECT_TRUE(label->get() != nullptr);
  EXPECT_TRUE(info->ItemSprite && info->Gold && info->Crystal);
  // Each requirement's caption sits on its value's grandparent.
  const auto* value = info->ReqStrength.get();
  ASSERT_NE(value, nullptr);
  // Each step up is checked, so a flatter prefab fails at the assertion below instead of crashing
  // the test.
  auto* grand = value->transform().parent() ? value->transform().parent()->parent() : nullptr;
  ASSERT_NE(grand, nullptr);
  // The strength value stands for all requirements here. Moving a value up or down one level in
  // the prefab would break this link to its caption.
  EXPECT_NE(grand->gameObject().GetComponent<engine::ui::Text>(), nullptr);
}

}  // namespace
