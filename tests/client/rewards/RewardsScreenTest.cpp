// The rewards screen on its scene file. With the keyboard alone it is opened from World, and there
// Tab reaches every shown control (a reached quest's claim, a chest's crystal price, premium, the
// calendar, back) both ways, a window opened takes the keyboard, Escape closes it and then leaves
// the screen. A paid chest opening is announced for sounds and effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/app/GameComponents.h"
#include "client/rewards/Chest.h"
#include "client/rewards/ChestController.h"
#include "client/rewards/DailyQuestManager.h"
#include "client/rewards/DailyRewardsManager.h"
#include "client/state/GameState.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/gfx/Screen.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/KeyboardNavigation.h"
#include "engine/ui/UiSystem.h"

namespace {

using engine::GameObject;
using engine::KeyCode;

class RewardsScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    velmora::RegisterGameComponents();
    velmora::GameState::Reset();
    engine::PlayerPrefs::DeleteAll();
    engine::EngineOptions options;
    options.contentRoot = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
    engine::Screen::Set(1280, 720);
    engine::Input::Reset();
    engine_.emplace(options);
    engine::ui::EventSystem::current().Attach(*engine_);
  }
  void TearDown() override {
    engine::ui::EventSystem::current().Detach();
    engine_.reset();
    engine::Input::Reset();
    velmora::GameState::Reset();
    engine::PlayerPrefs::DeleteAll();
  }
  void Open(const std::string& screen) {
    engine_->LoadSceneNow(screen);
    engine_->Step(3);
  }
  void Key(KeyCode key, bool shift = false) {
    engine::Input::QueueKey(key, shift, false);
    engine_->RunFrame();
  }
  static std::string Focused() {
    GameObject* o = engine::ui::EventSystem::current().currentSelectedGameObject();
    return o != nullptr ? o->path() : "";
  }
  // Presses Tab until the control has the focus; false when a whole round did not reach it.
  bool TabTo(const std::string& path) {
    for (int i = 0; i < 60; ++i) {
      if (Focused() == path) return true;
      Key(KeyCode::Tab);
    }
    return false;
  }
  static std::string Scene() { return engine::SceneManager::GetActiveScene().name(); }
  static bool Shown(const std::string& path) {
    GameObject* o = GameObject::FindByPath(path);
    return o != nullptr && o->activeInHierarchy();
  }

  std::optional<engine::Engine> engine_;
};

velmora::Ptr<velmora::PlayerGameEvent> Event(std::int64_t id, velmora::GameEventKind kind,
                                             int progress, int goal) {
  auto def = std::make_shared<velmora::GameEvent>();
  def->id = id;
  def->kind = kind;
  def->conditionCount = goal;
  def->cost = 10;
  def->description = "Win {0} battles.";
  auto key = std::make_shared<velmora::ConsumablesBase>();
  key->id = 1;
  key->qualityType = velmora::QualityType::NORMAL;
  def->consumables = key;
  auto e = std::make_shared<velmora::PlayerGameEvent>();
  e->id = id * 10;
  e->currentConditionCount = progress;
  e->gameEvent = def;
  return e;
}

TEST_F(RewardsScreen, TabAndEnterOnTheWorldOpenIt) {
  Open("World");
  ASSERT_TRUE(Shown("Canvas/BottomBar/Rewards"));
  ASSERT_TRUE(TabTo("Canvas/BottomBar/Rewards")) << "focused: " << Focused();
  Key(KeyCode::Return);
  engine_->Step(3);
  EXPECT_EQ(Scene(), "Rewards");
}

TEST_F(RewardsScreen, EveryShownControlIsReachedAndEscapeClosesTheWindowThenLeaves) {
  engine::PlayerPrefs::SetString("PreviousScene", "World");
  Open("World");
  Open("Rewards");
  ASSERT_EQ(Scene(), "Rewards");
  // What the realm's lists would bring: a reached quest and a chest short of keys.
  auto* quests = GameObject::FindByPath("Canvas/Board/Quests");
  ASSERT_NE(quests, nullptr);
  auto* manager = quests->GetComponent<velmora::DailyQuestManager>();
  ASSERT_NE(manager, nullptr);
  velmora::List<velmora::Ptr<velmora::PlayerGameEvent>> list(std::in_place);
  list->push_back(Event(21, velmora::GameEventKind::NPC_WIN, 3, 3));
  manager->HandleResponse(list);
  auto* chestObject = GameObject::FindByPath("Canvas/Board/Treasury/Chests/RunedChest");
  ASSERT_NE(chestObject, nullptr);
  auto* chest = chestObject->GetComponent<velmora::Chest>();
  ASSERT_NE(chest, nullptr);
  chest->SetUp(Event(52, velmora::GameEventKind::COLLECT_CHEST, 0, 4));
  engine_->Step(2);

  const std::string board = "Canvas/Board/";
  for (const std::string& control :
       {board + "Quests/List/Viewport/Content/Quest21/Finished/ClaimButton",
        board + "Treasury/Chests/RunedChest/BuyButton", board + "Treasury/BuyPremium",
        board + "Back", board + "Calendar"}) {
    EXPECT_TRUE(TabTo(control)) << control << " is not reached; focused: " << Focused();
  }
  // Shift+Tab walks back.
  ASSERT_TRUE(TabTo(board + "Calendar"));
  Key(KeyCode::Tab, true);
  EXPECT_EQ(Focused(), board + "Back");

  // Premium's window takes the keyboard: its durations and confirm are reached, Escape closes.
  ASSERT_TRUE(TabTo(board + "Treasury/BuyPremium"));
  Key(KeyCode::Return);
  ASSERT_TRUE(Shown("Canvas/PremiumWindow"));
  EXPECT_EQ(engine::ui::KeyboardNavigation::TopWindow(),
            GameObject::FindByPath("Canvas/PremiumWindow"));
  for (const char* control : {"OneDay", "ThirtyDays", "Confirm", "Close"})
    EXPECT_TRUE(TabTo(std::string("Canvas/PremiumWindow/") + control)) << control;
  // Choosing a duration marks it, and only it.
  ASSERT_TRUE(TabTo("Canvas/PremiumWindow/SevenDays"));
  Key(KeyCode::Return);
  engine_->Step(1);
  EXPECT_TRUE(Shown("Canvas/PremiumWindow/SevenDays/Chosen"));
  EXPECT_FALSE(Shown("Canvas/PremiumWindow/OneDay/Chosen"));
  EXPECT_FALSE(Shown("Canvas/PremiumWindow/ThirtyDays/Chosen"));
  Key(KeyCode::Escape);
  engine_->Step(1);
  EXPECT_FALSE(Shown("Canvas/PremiumWindow"));

  // With no window left, Escape is the screen's Back.
  Key(KeyCode::Escape);
  engine_->Step(3);
  EXPECT_EQ(Scene(), "World");
}

// A claim below the list's fold is scrolled into view when Tab reaches it.
TEST_F(RewardsScreen, TabScrollsTheQuestListToTheFocusedClaim) {
  Open("Rewards");
  auto* quests = GameObject::FindByPath("Canvas/Board/Quests");
  ASSERT_NE(quests, nullptr);
  auto* manager = quests->GetComponent<velmora::DailyQuestManager>();
  ASSERT_NE(manager, nullptr);
  velmora::List<velmora::Ptr<velmora::PlayerGameEvent>> list(std::in_place);
  for (int id = 21; id <= 32; ++id)
    list->push_back(Event(id, velmora::GameEventKind::NPC_WIN, 3, 3));
  manager->HandleResponse(list);
  engine_->Step(2);
  const std::string last = "Canvas/Board/Quests/List/Viewport/Content/Quest32/Finished/ClaimButton";
  auto* viewport = GameObject::FindByPath("Canvas/Board/Quests/List/Viewport");
  ASSERT_NE(viewport, nullptr);
  const auto inView = [&](const std::string& path) {
    auto* o = GameObject::FindByPath(path);
    if (o == nullptr || !o->transform().isRect()) return false;
    const engine::Rect view = engine::ui::UiSystem::ScreenRect(
        static_cast<const engine::RectTransform&>(viewport->transform()));
    const engine::Rect r =
        engine::ui::UiSystem::ScreenRect(static_cast<const engine::RectTransform&>(o->transform()));
    return r.y >= view.y - 0.5f && r.y + r.height <= view.y + view.height + 0.5f;
  };
  ASSERT_FALSE(inView(last)) << "twelve quests do not fit";
  ASSERT_TRUE(TabTo(last));
  engine_->Step(2);
  EXPECT_TRUE(inView(last));
  // And back up to the first one.
  const std::string first =
      "Canvas/Board/Quests/List/Viewport/Content/Quest21/Finished/ClaimButton";
  ASSERT_TRUE(TabTo(first));
  engine_->Step(2);
  EXPECT_TRUE(inView(first));
  EXPECT_FALSE(inView(last));
}

// Sounds and effects hear of a paid opening through the controller, with the chest's quality.
TEST_F(RewardsScreen, AnOpenedChestIsAnnouncedWithItsQualityAndRewards) {
  Open("Rewards");
  auto* chests = GameObject::FindByPath("Canvas/Board/Treasury/Chests");
  auto* runed = GameObject::FindByPath("Canvas/Board/Treasury/Chests/RunedChest");
  ASSERT_TRUE(chests && runed);
  auto* controller = chests->GetComponent<velmora::ChestController>();
  auto* chest = runed->GetComponent<velmora::Chest>();
  ASSERT_TRUE(controller && chest);
  std::vector<std::pair<velmora::QualityType, std::size_t>> heard;
  controller->opened.Connect(*controller, [&heard](velmora::QualityType q, const auto& won) {
    heard.emplace_back(q, won ? won->size() : 0);
  });
  velmora::List<velmora::Ptr<velmora::Reward>> won(std::in_place);
  auto gold = std::make_shared<velmora::Reward>();
  gold->rewardsType = velmora::RewardsType::GOLD;
  gold->amount = 30;
  won->push_back(gold);
  chest->Handleresponse(won, true);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].first, velmora::QualityType::UNIQUE);
  EXPECT_EQ(heard[0].second, 1u);
  EXPECT_TRUE(Shown("Canvas/ChestRewardWindow"));
}

}  // namespace
