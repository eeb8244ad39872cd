// The battle screen against the realm's own battle engine, in-process on loopback: a signed-in
// hero registers for a monster battle on the socket and fights it to the end through the
// screen's controls; every display follows what the realm pushes.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "ComponentOf.h"
#include "GameFixture.h"
#include "PumpUntil.h"
#include "client/app/GameComponents.h"
#include "client/battle/BattleController.h"
#include "client/battle/BattleSkill.h"
#include "client/battle/Buff.h"
#include "client/core/FireAuth.h"
#include "client/core/MainController.h"
#include "client/core/ScenesManager.h"
#include "client/net/APIManager.h"
#include "client/net/WebsoketManager.h"
#include "client/state/Configuration.h"
#include "client/state/GameState.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "engine/world/Animator.h"
#include "realm/testkit/RealmHarness.h"

namespace {

using velmora::MainController;
using velmora_test::PumpUntil;

constexpr const char* kHero = "wren";
constexpr const char* kParts[] = {"Head", "Neck", "Chest", "Belt", "Legs"};

class BattleAgainstTheRealm : public ::testing::Test {
 protected:
  void SetUp() override {
    velmora::RegisterGameComponents();
    velmora::GameState::Reset();
    velmora_test::ResetGameState();
    const auto content = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
    engine::EngineOptions options;
    options.contentRoot = content;
    engine_ = std::make_unique<engine::Engine>(options);
    realm_.clock().Set(std::chrono::system_clock::now());  // no round timer runs out by itself
    const std::string base = "127.0.0.1:" + std::to_string(realm_.port());
    velmora::Configuration::serverURL = "http://" + base;
    velmora::Configuration::serverWS = "ws://" + base + "/test";
    velmora::FireAuth::id = kHero;
    velmora::FireAuth::VelmoraToken = realm_.SignIn(kHero);
    // A warrior who has learned the branch's two first skills.
    const auto branch = realm_.Post(
        "/skills/setSkillsBranch" +
            realm::game::test::RealmHarness::Auth(*velmora::FireAuth::VelmoraToken, kHero) +
            "&branchId=2",
        kHero);
    ASSERT_EQ(branch.status, 200) << branch.body;
    for (const char* skill : {"201", "204"}) {
      const auto learned = realm_.Post(
          "/skills/learnSkill" +
              realm::game::test::RealmHarness::Auth(*velmora::FireAuth::VelmoraToken, kHero) +
              "&skillId=" + skill + "&firstLearn=true",
          kHero);
      ASSERT_EQ(learned.status, 200) << learned.body;
    }
  }
  void TearDown() override {
    engine_.reset();
    velmora::GameState::Reset();  // the configuration too
    velmora_test::ResetGameState();
  }

  // Runs frames until done holds; the realm answers on its own thread in real time.
  bool Frames(const std::function<bool()>& done) {
    return PumpUntil([&] { engine_->Step(1); }, done, std::chrono::seconds(20));
  }
  velmora::BattleController* Screen() {
    auto* o = engine::GameObject::Find("BattleController");
    return o ? o->GetComponent<velmora::BattleController>() : nullptr;
  }
  // The held battle; a test without one fails here.
  static const velmora::Battle& Held() {
    if (!MainController::battle) throw std::runtime_error("no battle is held");
    return *MainController::battle;
  }
  // The realm lists my choice for the open round.
  static bool ListedReady() {
    const auto& info = Held().roundInfo;
    if (!info || !info->firstTeamReady) return false;
    const auto* mine = info->firstTeamReady->Find(kHero);
    return mine && *mine && (*mine)->isReady;
  }
  static bool Over() { return !MainController::battle || Held().isFinished; }
  static bool Shown(const std::string& path) {
    auto* o = engine::GameObject::FindByPath(path);
    return o != nullptr && o->activeInHierarchy();
  }
  static void Choose(const std::string& group, int part) {
    auto* o = engine::GameObject::FindByPath(group + "/" + kParts[part % 5]);
    ASSERT_NE(o, nullptr) << group;
    velmora_test::ComponentOf<engine::ui::Toggle>(*o).SetIsOn(true);
  }
  static void Tap(engine::GameObject* o) {
    ASSERT_NE(o, nullptr);
    velmora_test::ComponentOf<engine::ui::Button>(*o).onClick.Invoke();
  }

  realm::game::test::RealmHarness realm_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(BattleAgainstTheRealm, AHeroFightsAMonsterToTheEndUnderTheRealmsRules) {
  auto& holder = engine::GameObject::Create("ResourceManger");
  holder.SetTag("ResourceManger");
  engine::Object::DontDestroyOnLoad(holder);
  holder.AddComponent<velmora::APIManager>();
  auto& session = holder.AddComponent<velmora::WebsoketManager>();
  engine_->Step(1);
  session.AuthWs();
  ASSERT_TRUE(Frames([] { return MainController::character != nullptr; }));
  engine::SceneManager::LoadScene("World");
  engine_->Step(2);
  ASSERT_TRUE(MainController::character);
  const int expBefore = MainController::character->Exp;
  const int levelBefore = MainController::character->lvl;

  auto* scenes = engine::GameObject::Find("ScenesManager");
  ASSERT_NE(scenes, nullptr);
  ASSERT_NE(scenes->GetComponent<velmora::ScenesManager>(), nullptr);
  velmora_test::ComponentOf<velmora::ScenesManager>(*scenes).RegistartionToBattle("Bot");
  ASSERT_TRUE(Frames([&] { return Screen() != nullptr && Screen()->InitFinished; }));
  velmora::BattleController& screen = *Screen();
  ASSERT_TRUE(screen.player && screen.currentEnemy);
  EXPECT_EQ(screen.player->accountId, kHero);
  EXPECT_FALSE(screen.SkillButtons().empty()) << "the warrior's skills";

  int rounds = 0, skillsUsed = 0, refusedByCooldown = 0, iconsSeen = 0, refused = 0;
  while (!Held().isFinished && rounds < 40) {
    ASSERT_TRUE(Frames([&] { return Shown("Canvas/SkillPanel/ReadyButton") || Over(); }))
        << "round " << rounds;
    if (Held().isFinished) break;
    // Choices of this round: a block, a strike and the first skill the rules let me pick.
    Choose("Canvas/LeftPanel/toggleGroupBlock", rounds);
    Choose("Canvas/RightPanel/toggleGroupHit", rounds * 2 + 1);
    for (velmora::BattleSkill* button : screen.SkillButtons()) {
      const std::size_t before = screen.usedSkillList.size();
      Tap(&button->gameObject());
      if (screen.usedSkillList.size() > before) {
        ++skillsUsed;
        break;
      }
      if (button->Skill && button->Skill->cooldown > 0) {
        ++refusedByCooldown;
        EXPECT_EQ(button->CdText->text, std::to_string(button->Skill->cooldown));
      }
    }
    const int round = Held().round;
    Tap(engine::GameObject::FindByPath("Canvas/SkillPanel/ReadyButton"));
    // The realm resolves the round once I am ready. A choice it refuses brings the ready button
    // back without me listed ready; then the round timer decides for me, as for a player who
    // does not choose in time.
    ASSERT_TRUE(Frames([&] {
      return Over() || Held().round > round ||
             (Shown("Canvas/SkillPanel/ReadyButton") && !ListedReady());
    }));
    if (!Over() && Held().round == round) {
      ++refused;
      // The round may still have been between its playback and its opening when the choice was
      // refused; a second run of the timer then resolves it.
      bool resolved = false;
      for (int tries = 0; tries < 3 && !resolved; ++tries) {
        const auto tick = realm_.Post("/realm-admin/clock", R"({"advance":31})",
                                      realm::game::test::RealmHarness::kAdminKey);
        ASSERT_EQ(tick.status, 200) << tick.body;
        resolved =
            PumpUntil([&] { engine_->Step(1); }, [&] { return Over() || Held().round > round; },
                      std::chrono::seconds(5));
      }
      ASSERT_TRUE(resolved) << "the round timer resolves the round";
    }
    ++rounds;
    // The playback ends with the bars on the pushed values.
    ASSERT_TRUE(
        Frames([&] { return Shown("Canvas/SkillPanel/ReadyButton") || Held().isFinished; }));
    if (Held().isFinished) break;
    ASSERT_TRUE(Frames([&] {
      return screen.player && screen.currentEnemy && screen.HPPlayer->value == screen.player->HP &&
             screen.HPEnemy->value == screen.currentEnemy->HP;
    }));
    ASSERT_TRUE(screen.currentEnemy);
    EXPECT_EQ(screen.HPtextEnemy->text, std::to_string(screen.currentEnemy->HP) + " / " +
                                            std::to_string(screen.currentEnemy->maxHP));
    // One icon per buff or debuff the realm lists on me.
    int listed = 0;
    if (Held().buffs)
      if (const auto* mine = Held().buffs->Find(kHero); mine && *mine)
        for (const auto& e : **mine)
          listed +=
              e && (e->type == velmora::SkillsType::BUFF || e->type == velmora::SkillsType::DEBUFF);
    int icons = 0;
    auto* row = engine::GameObject::FindByPath("Canvas/BuffContent");
    ASSERT_NE(row, nullptr);
    for (auto* o : row->childObjects())
      icons += !o->isDestroying() && o->GetComponent<velmora::Buff>() != nullptr;
    EXPECT_EQ(icons, listed) << "round " << rounds;
    iconsSeen += icons;
  }
  ASSERT_TRUE(Held().isFinished) << "no end after " << rounds << " rounds";
  EXPECT_GT(skillsUsed, 0);
  EXPECT_GT(refusedByCooldown, 0) << "a skill was refused while it cooled down";
  (void)iconsSeen;
  RecordProperty("choicesRefused", refused);

  // Someone fell; the end comes with the result window and the hero's experience grows.
  ASSERT_TRUE(Frames([&] { return Shown("Canvas/afterBattleWindow"); }));
  const bool won = screen.WinnerText->text == "WIN";
  EXPECT_TRUE(won || screen.WinnerText->text == "LOSE") << screen.WinnerText->text;
  auto* fallen = won ? screen.EnemyAnimator.get() : screen.PlayerAnimator.get();
  ASSERT_NE(fallen, nullptr);
  // The last round's playback may still be running when the window opens; the fall ends it.
  EXPECT_TRUE(Frames([&] { return fallen->GetInteger("State") == 9; }))
      << "the fallen figure's state is " << fallen->GetInteger("State");
  ASSERT_TRUE(
      Frames([&] { return MainController::character && !MainController::character->onBattle; }));
  if (won) {
    EXPECT_TRUE(MainController::character->Exp > expBefore ||
                MainController::character->lvl > levelBefore);
  }
  EXPECT_EQ(screen.PlayerExp->text.empty(), false);
  Tap(engine::GameObject::FindByPath("Canvas/afterBattleWindow/Leave"));
  engine_->Step(2);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "World");
}

}  // namespace
