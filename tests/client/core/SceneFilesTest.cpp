/*
 * Loads the game's own scene files into a real engine and checks that each screen runs and that
 * some of its buttons work as wired in the file. Each of these tests registers the components,
 * points the engine at the content directory and clears the global game state before it builds an
 * engine, and clears the state again once that engine is gone. The last test needs neither engine
 * nor scene: it sets a character and reads the global state back through the driver's JSON
 * command.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>

#include "GameFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/driver/CoreCommands.h"
#include "engine/driver/Driver.h"
#include "engine/gfx/Sprite.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace {

// Every screen of the game loads from its file, runs, and shows its title.
TEST(SceneFiles, EveryScreenLoadsAndShowsItsTitle) {
  // Registration comes before any loading, because the scene files refer to components by type
  // name.
  velmora::RegisterGameComponents();
  const std::filesystem::path content = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
  engine::gfx::SetContentRoot(content);
  for (const char* screen : velmora_test::kScreens) {
    SCOPED_TRACE(screen);
    // State left by one screen must not reach the next. The engine is local to the loop body, so
    // the previous one is already gone at this point.
    velmora_test::ResetGameState();
    engine::EngineOptions options;
    options.contentRoot = content;
    engine::Engine engine(options);
    ASSERT_NO_THROW(engine.LoadSceneNow(screen));
    engine.Step(3);
    // The screen must still be the active one after three steps, so a component that switched
    // scenes while starting would be caught here.
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), screen);
    // Each scene file has to keep its title at this path, with a text that is not empty.
    engine::GameObject* title = engine::GameObject::FindByPath("Canvas/Panel/Title");
    ASSERT_NE(title, nullptr);
    auto* text = title->GetComponent<engine::ui::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->text.empty());
  }
  velmora_test::ResetGameState();
}

TEST(SceneFiles, TheArenaTeamsButtonTogglesItsWindow) {
  velmora::RegisterGameComponents();
  const std::filesystem::path content = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
  engine::gfx::SetContentRoot(content);
  velmora_test::ResetGameState();
  {
    // The inner braces end the engine's life before the final reset, so the state is not cleared
    // under a running engine.
    engine::EngineOptions options;
    options.contentRoot = content;
    engine::Engine engine(options);
    engine.LoadSceneNow("Arena");
    engine.Step(1);
    // The lookup has to find the window although it is hidden at this point.
    engine::GameObject* window = engine::GameObject::FindByPath("Canvas/TeamWindow");
    engine::GameObject* button = engine::GameObject::FindByPath("Canvas/Teams");
    ASSERT_TRUE(window && button);
    auto* click = button->GetComponent<engine::ui::Button>();
    ASSERT_NE(click, nullptr);
    EXPECT_FALSE(window->activeSelf());
    // Invoking the event runs what the scene file attached to the button, without any pointer
    // input. The same action shows the window the first time and hides it the second.
    click->onClick.Invoke();
    EXPECT_TRUE(window->activeSelf());
    click->onClick.Invoke();
    EXPECT_FALSE(window->activeSelf());
  }
  velmora_test::ResetGameState();
}

TEST(SceneFiles, TheArenaShopOpenedFromTheWorldShowsItsNotice) {
  velmora::RegisterGameComponents();
  const std::filesystem::path content = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
  engine::gfx::SetContentRoot(content);
  velmora_test::ResetGameState();
  {
    engine::EngineOptions options;
    options.contentRoot = content;
    engine::Engine engine(options);
    engine.LoadSceneNow("Arena");
    engine.Step(1);
    // Written after the first step and just before the click, so the button's action finds "World"
    // as the previous scene, whatever the start of the screen stored.
    engine::PlayerPrefs::SetString("PreviousScene", "World");
    engine::GameObject* button = engine::GameObject::FindByPath("Canvas/Shop");
    ASSERT_NE(button, nullptr);
    auto* click = button->GetComponent<engine::ui::Button>();
    ASSERT_NE(click, nullptr);
    click->onClick.Invoke();
    engine.Step(1);
    // The notice takes the place of a scene change: the player stays in the arena.
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Arena");
    engine::GameObject* window = engine::GameObject::FindByPath("Canvas/SystemMessage");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->activeSelf());
    engine::GameObject* msg = engine::GameObject::FindByPath("Canvas/SystemMessage/Msg");
    ASSERT_NE(msg, nullptr);
    auto* text = msg->GetComponent<engine::ui::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Shop available in the castle only");
  }
  velmora_test::ResetGameState();
}

TEST(SceneFiles, TheSignInScreenMakesTheNetworkHolder) {
  velmora::RegisterGameComponents();
  const std::filesystem::path content = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
  engine::gfx::SetContentRoot(content);
  velmora_test::ResetGameState();
  {
    engine::EngineOptions options;
    options.contentRoot = content;
    engine::Engine engine(options);
    engine.LoadSceneNow("Auth");
    engine.Step(2);
    engine::GameObject* holder = engine::GameObject::FindWithTag("ResourceManger");
    ASSERT_NE(holder, nullptr);
    // This lookup goes by registered type name, so the string must match the registration exactly.
    EXPECT_NE(holder->GetComponent("WebsoketManager"), nullptr);
    // The loading indicator's connection step must already be marked as done after those two
    // steps.
    EXPECT_TRUE(velmora::LoadingScript::loadingList["Connection"]);
  }
  velmora_test::ResetGameState();
}

}  // namespace

namespace {

TEST(DriverState, ShowsTheGlobalGameState) {
  velmora::RegisterGameComponents();
  // The driver answers only commands that have been registered, and "state" is expected to be
  // among the core ones.
  engine::driver::RegisterCoreCommands();
  velmora_test::ResetGameState();
  auto hero = std::make_shared<velmora::VelmoraCharacter>();
  hero->accountId = "acc-5";
  hero->lvl = 4;
  velmora::MainController::character = hero;
  const std::string answer = engine::driver::Dispatch(R"({"id":1,"cmd":"state"})");
  rapidjson::Document doc;
  doc.Parse(answer.c_str());
  // The answer's form is asserted first, because RapidJSON's operator[] must not be used on a
  // value that is no object.
  ASSERT_TRUE(doc.IsObject()) << answer;
  ASSERT_TRUE(doc["ok"].GetBool()) << answer;
  const auto& state = doc["result"];
  EXPECT_EQ(std::string(state["character"]["accountId"].GetString()), "acc-5");
  EXPECT_EQ(state["character"]["lvl"].GetInt(), 4);
  // Nothing but the character was set after the reset. The other members must still be present
  // with the value null, since looking up a missing member is an assertion failure in RapidJSON.
  EXPECT_TRUE(state["battle"].IsNull());
  EXPECT_TRUE(state["Party"].IsNull());
  EXPECT_TRUE(state["PlayerPosition"].IsNull());
  velmora_test::ResetGameState();
}

}  // namespace
