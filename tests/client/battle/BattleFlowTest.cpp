// A whole battle against a monster, played through the screen's own controls: the registration
// goes out on the socket, a recording server pushes the battle, its rounds and the hero, and
// takes the round choices and playback reports over HTTP.
#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "client/battle/BattleSkill.h"
#include "client/battle/Buff.h"
#include "client/core/ScenesManager.h"
#include "engine/ui/Button.h"
#include "engine/world/Animator.h"

namespace {

using namespace velmora_test;
using velmora::DamageType;
using velmora::MainController;
using velmora::PartOfBody;

class BotBattle : public Battle {
 protected:
  static void Tap(const std::string& path) {
    auto* button = Must(path).GetComponent<engine::ui::Button>();
    ASSERT_NE(button, nullptr) << path;
    button->onClick.Invoke();
  }
  void TapSkill(const std::string& name) {
    for (velmora::BattleSkill* b : Screen().SkillButtons())
      if (b->Skill && b->Skill->name == name) {
        auto* button = b->gameObject().GetComponent<engine::ui::Button>();
        ASSERT_NE(button, nullptr);
        button->onClick.Invoke();
        return;
      }
    ADD_FAILURE() << "no skill button " << name;
  }
  velmora::BattleSkill* SkillButton(const std::string& name) {
    for (velmora::BattleSkill* b : Screen().SkillButtons())
      if (b->Skill && b->Skill->name == name) return b;
    return nullptr;
  }
  std::vector<std::string> Received(const std::string& needle) const {
    std::vector<std::string> out;
    for (const auto& t : ws_.Received())
      if (t.find(needle) != std::string::npos) out.push_back(t);
    return out;
  }
};

TEST_F(BotBattle, FromTheRegistrationToTheEndTheHeroFightsAMonsterAndGainsExperience) {
  Holder();
  Open("World");
  auto hero = Hero();
  hero->Exp = 100;
  hero->onBattle = false;
  hero->battleId.reset();
  PushCharacter(*hero);

  // The registration for a monster battle goes out on the socket.
  auto* scenes = Must("ScenesManager").GetComponent<velmora::ScenesManager>();
  ASSERT_NE(scenes, nullptr);
  scenes->RegistartionToBattle("Bot");
  engine_->Step(2);
  ASSERT_TRUE(Io([&] { return !Received("BATTLE_REGISTRATION").empty(); }));
  EXPECT_NE(Received("BATTLE_REGISTRATION").front().find("ONE_TO_ONE_BOT"), std::string::npos);

  // The server forms the battle and pushes it with the hero on it.
  BattleScript script({Fighter(kMe, "Aria", 2, 120, 300, 80, 100)},
                      {Fighter("npc-1-1", "Marsh Rat", 101, 90, 90, 0, 0)});
  Push(script.battle);
  hero->onBattle = true;
  hero->battleId = "battle-1";
  PushCharacter(*hero);
  ASSERT_TRUE(SetUpDone());
  engine_->Step(1);
  ASSERT_EQ(engine::SceneManager::GetActiveScene().name(), "Battle");

  // Round 1: block the head, strike the legs, use Cleave, ready.
  Click("Canvas/LeftPanel/toggleGroupBlock/Head");
  Click("Canvas/RightPanel/toggleGroupHit/Legs");
  TapSkill("Cleave");
  Tap("Canvas/SkillPanel/ReadyButton");
  ASSERT_TRUE(Requested("/battle/ready", 1));
  auto choice = LastChoice();
  EXPECT_EQ(Names(At(choice, {"roundDefense", kMe})), std::vector<std::string>{"HEAD"});
  EXPECT_EQ(Names(At(choice, {"roundInstant", kMe, "hitEnemy", "npc-1-1"})),
            std::vector<std::string>{"LEGS"});
  EXPECT_EQ(Str(At(choice, {"roundUseSkills", kMe, "0", "name"})), std::string("Cleave"));
  script.SetReady(kMe, true, true);
  Push(script.battle);
  EXPECT_FALSE(Shown("Canvas/SkillPanel/ReadyButton"));

  // The round is resolved: both were hit, the hero got a shield, Cleave cools down.
  auto shield = SkillOf(70, "Stone skin", 0, DamageType::ALL);
  shield->type = velmora::SkillsType::BUFF;
  shield->kind = velmora::SkillsKind::SHIELD;
  shield->duration = shield->maxDuration = 2;
  shield->power = 60;
  (*hero->CharactersSkill)[0]->cooldown = 2;
  hero->HP = 110;
  PushCharacter(*hero);
  script.Resolve(kMe, "npc-1-1", {{PartOfBody::LEGS, 40}});
  script.Member(kMe)->HP = 110;
  auto ratBlow = std::make_shared<velmora::InstantResult>();
  ratBlow->partOfBody = PartOfBody::CHEST;
  ratBlow->damage = 10;
  auto ratRound = std::make_shared<velmora::RoundResult>();
  ratRound->instantResults.emplace();
  ratRound->instantResults->Set(kMe, std::vector{ratBlow});
  script.battle.roundResults->Set("npc-1-1", ratRound);
  script.battle.buffs.emplace();
  script.battle.buffs->Set(kMe, std::vector{shield});
  script.battle.buffs->Set("npc-1-1", std::vector<velmora::Ptr<velmora::Skill>>{});
  script.SetReady("npc-1-1", true, true);
  Push(script.battle);
  ASSERT_TRUE(Requested("/battle/animationReady", 1));
  engine_->Advance(2);
  velmora::BattleController& screen = Screen();
  EXPECT_EQ(screen.HPtextEnemy->text, "50 / 90");
  EXPECT_EQ(screen.HPtextPlayr->text, "110 / 300");
  ASSERT_EQ(Must("Canvas/BuffContent").childObjects().size(), 1u);
  EXPECT_TRUE(Shown("Canvas/SkillPanel/ReadyButton"));
  EXPECT_EQ(SkillButton("Cleave")->CdText->text, "2");

  // Round 2: Cleave is cooling, Ember is used; the monster falls.
  TapSkill("Cleave");
  TapSkill("Ember");
  EXPECT_EQ(screen.usedSkillList.size(), 1u);
  Tap("Canvas/SkillPanel/ReadyButton");
  ASSERT_TRUE(Requested("/battle/ready", 2));
  EXPECT_EQ(Str(At(LastChoice(), {"roundUseSkills", kMe, "0", "name"})), std::string("Ember"));
  script.Resolve(kMe, "npc-1-1", {{PartOfBody::CHEST, 30}, {PartOfBody::HEAD, 25}});
  script.battle.isFinished = script.battle.canDelete = true;
  script.battle.winnerTeam = 1;
  script.battle.roundInfo->playersBattleStatistics.emplace();
  auto stats = std::make_shared<velmora::BattleStatistics>();
  stats->damageDeal = "95";
  stats->getEXP = "45";
  script.battle.roundInfo->playersBattleStatistics->Set(kMe, stats);
  Push(script.battle);
  hero->Exp = 145;
  hero->onBattle = false;
  hero->battleId.reset();
  PushCharacter(*hero);
  // The playback (1 s of skills, the attack, two blows 0.7 s apart, the bars) ends before the
  // result window comes, 4 s after the end was pushed.
  engine_->Advance(3.7);
  EXPECT_FALSE(Shown("Canvas/afterBattleWindow"));
  ASSERT_NE(screen.EnemyAnimator.get(), nullptr);
  EXPECT_EQ(screen.EnemyAnimator->GetInteger("State"), 9);
  EXPECT_EQ(screen.EnemyAnimator->currentState(), "Die");

  // The result, then back to the world; the hero has grown.
  engine_->Advance(0.5);
  EXPECT_EQ(screen.HPtextEnemy->text, "0 / 90") << "the bar has slid down one point a step";
  ASSERT_TRUE(Shown("Canvas/afterBattleWindow"));
  EXPECT_EQ(screen.WinnerText->text, "WIN");
  EXPECT_EQ(screen.PlayerExp->text, "45");
  ASSERT_TRUE(MainController::character);
  EXPECT_EQ(MainController::character->Exp, 145);
  Tap("Canvas/afterBattleWindow/Leave");
  engine_->Step(2);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "World");
  EXPECT_EQ(MainController::battle, nullptr);
  engine_->Step(2);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "World")
      << "a finished battle stays shut";
}

}  // namespace
