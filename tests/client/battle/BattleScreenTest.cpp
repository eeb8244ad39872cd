// The battle screen's set-up, body-part choices, ready button and round loop.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include "BattleFixture.h"
#include "client/battle/BattleSkill.h"

#include "base/Log.h"
#include "client/presentation/AssetsStorage.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/Toggle.h"
#include "engine/world/Animator.h"

namespace {

using namespace velmora_test;
using velmora::BattleType;
using velmora::KindType;
using velmora::MainController;
using velmora::PartOfBody;

// The rest of the tests lean on this baseline of one hero against one monster: the hero on team 1
// with 120 of 300 health, the target npc-rat at full health, 90 of 90.
TEST_F(Battle, APushedBattleOpensTheScreenFromTheWorldAndSetsUpBothSides) {
  BattleScript script = OneOnOne();
  Start(script);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Battle");
  velmora::BattleController& screen = Screen();
  EXPECT_FALSE(Shown("Canvas/FrontImage"));
  EXPECT_EQ(screen.myTeam, 1);
  EXPECT_EQ(screen.PlayerFocus, "npc-rat");
  EXPECT_EQ(engine::PlayerPrefs::GetString("BattleID"), "battle-1");
  // The fallback of -1 makes the check strict: a stored 0 passes, while a key that was not written
  // would read as -1 and fail.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("SkillsCount", -1), 0);
  EXPECT_EQ(screen.HPtextPlayr->text, "120 / 300");
  EXPECT_EQ(screen.HPtextEnemy->text, "90 / 90");
  EXPECT_EQ(screen.namePlayer->text, "Aria");
  EXPECT_EQ(screen.nameEnemy->text, "Marsh Rat");
  EXPECT_FALSE(screen.PlayerRating->gameObject().activeSelf()) << "no rating against monsters";

  // The figures, by the names other screens find them by, with every animator parameter.
  engine::GameObject* hero = engine::GameObject::Find("PlayerSkin");
  engine::GameObject* rat = engine::GameObject::Find("EnemySkin");
  ASSERT_TRUE(hero && rat);
  // The sign of the x scale is the facing and its size the figure's scale. A hero on my side gets
  // +80 and a monster +50, whereas a hero on the enemy side is flipped to -80, as the arena test
  // further down checks.
  EXPECT_FLOAT_EQ(hero->transform().localScale().x, 80);
  EXPECT_FLOAT_EQ(rat->transform().localScale().x, 50) << "monsters keep their own facing";
  for (auto* animator : {screen.PlayerAnimator.get(), screen.EnemyAnimator.get()}) {
    ASSERT_NE(animator, nullptr);
    for (const char* p : {"Ready", "DieBack", "State", "Charge", "Slash", "Attack", "Jab",
                          "Victory", "ChargeHit", "Cast"})
      EXPECT_TRUE(animator->HasParameter(p)) << p;
  }
  // Active skills only, in the order of their required level.
  const auto buttons = screen.SkillButtons();
  // This stops the test on a wrong count, because the lines below index both buttons directly.
  ASSERT_EQ(buttons.size(), 2u);
  ASSERT_TRUE(buttons[0]->Skill && buttons[1]->Skill);
  EXPECT_EQ(buttons[0]->Skill->name, "Ember");
  EXPECT_EQ(buttons[1]->Skill->name, "Cleave");
  EXPECT_EQ(buttons[0]->MPCost->text, "MP: 30");
  EXPECT_FALSE(Shown("Canvas/RightPanel/secondWeapontoggleGroupHit")) << "one weapon";
}

// Each case dresses a fresh hero, reopens the screen, clicks a block and compares the choice sent
// with the expected parts. A shield covers the clicked part and the one after it, going round the
// five parts from Legs back to Head; without a shield only the clicked part is blocked. A second
// weapon adds a second strike with its own toggle group.
TEST_F(Battle, TheBodyPartChoicesFollowTheWeaponsWorn) {
  // An empty left or right keeps whatever that hand of the fixture's hero already holds, since the
  // loop only overwrites a hand that has a value. The parts are listed in the order they must
  // appear in the request, because the vectors are compared element by element.
  struct Case {
    const char* name;
    std::optional<KindType> left, right;
    const char* block;
    std::vector<std::string> blocked;
    std::vector<std::string> hit;
    bool secondGroup;
  };
  const Case cases[] = {
      {"shield, legs wrap to the head",
       KindType::SHIELD,
       KindType::SWORD,
       "Legs",
       {"LEGS", "HEAD"},
       {"CHEST"},
       false},
      {"shield, head and neck",
       KindType::SHIELD,
       KindType::SWORD,
       "Head",
       {"HEAD", "NECK"},
       {"CHEST"},
       false},
      {"no shield, one part", std::nullopt, KindType::SWORD, "Belt", {"BELT"}, {"CHEST"}, false},
      {"two weapons, two strikes",
       KindType::KNIFE,
       KindType::SWORD,
       "Neck",
       {"NECK"},
       {"CHEST", "LEGS"},
       true},
  };
  BattleScript script = OneOnOne();
  Start(script);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hero = Hero();
    if (c.left) hero->equipmentCharacter->left_hand_item = Hand(*c.left);
    if (c.right) hero->equipmentCharacter->right_hand_item = Hand(*c.right);
    Reopen(script, hero);
    // Requests pile up over the cases, so the count before this press is the baseline. Waiting for
    // one more keeps LastChoice from reading the choice of the case before.
    const std::size_t sent = Requests("/battle/ready").size();
    EXPECT_EQ(Shown("Canvas/RightPanel/secondWeapontoggleGroupHit"), c.secondGroup);
    Click(std::string("Canvas/LeftPanel/toggleGroupBlock/") + c.block);
    // Only the second weapon's strike is clicked. The first group is left alone and is expected to
    // send CHEST, which is therefore its preselected part; with Legs added the two-weapon case
    // sends CHEST, then LEGS.
    if (c.secondGroup) Click("Canvas/RightPanel/secondWeapontoggleGroupHit/Legs");
    // The shield marks show the blocked parts.
    const char* marks[] = {"Head", "Neck", "Chest", "Belt", "Legs"};
    int shownMarks = 0;
    for (const char* m : marks) {
      // The mark's name is the part plus "Blcok", except under Chest, where it is "BodyBlcok". The
      // spelling has to match the scene's objects, or the path finds nothing and the mark counts
      // as hidden.
      const std::string mark = std::string("Canvas/LeftPanel/toggleGroupBlock/") + m + "/" +
                               (std::string(m) == "Chest" ? "Body" : m) + "Blcok";
      shownMarks += Shown(mark);
    }
    // For example, the shield on Legs must show two marks, for Legs and Head, and a bare Belt
    // block just one. The count is compared here; which parts are blocked is checked in the
    // request below.
    EXPECT_EQ(shownMarks, static_cast<int>(c.blocked.size()));
    if (c.secondGroup)
      engine::render::SaveScreenshot(std::filesystem::path(VELMORA_BINARY_DIR) /
                                     "battle-two-weapons.png");
    PressReady();
    ASSERT_TRUE(Requested("/battle/ready", sent + 1));
    auto doc = LastChoice();
    ASSERT_TRUE(doc.IsObject());
    EXPECT_EQ(Names(At(doc, {"roundDefense", kMe})), c.blocked);
    EXPECT_EQ(Names(At(doc, {"roundInstant", kMe, "hitEnemy", "npc-rat"})), c.hit);
  }
}

TEST_F(Battle, TheReadyButtonSendsMyReadinessAndComesBackAfterThreeSecondsUnlessListed) {
  BattleScript script = OneOnOne();
  Start(script);
  PressReady();
  EXPECT_FALSE(Shown("Canvas/SkillPanel/ReadyButton"));
  // The server does not list me as ready: the button returns after 3 s, not before (whatever
  // the answer, which only says the battle was found).
  engine_->Advance(2.5);
  // At 2.5 s the button must still be hidden. The next 0.6 s bring the total to 3.1 s, just past
  // the limit, so the two checks close in on the 3-second wait from both sides.
  EXPECT_FALSE(Shown("Canvas/SkillPanel/ReadyButton"));
  engine_->Advance(0.6);
  EXPECT_TRUE(Shown("Canvas/SkillPanel/ReadyButton"));
  ASSERT_TRUE(Requested("/battle/ready", 1));
  auto doc = LastChoice();
  EXPECT_EQ(Str(At(doc, {"id"})), "battle-1");
  const auto& mine = At(doc, {"roundInfo", "firstTeamReady"});
  ASSERT_TRUE(mine.IsObject());
  // The object is keyed by account id, so a single member that is mine means the readiness of
  // other fighters is not sent. The other team's entry must be null for the same reason.
  EXPECT_EQ(mine.MemberCount(), 1u) << "only my own readiness travels";
  EXPECT_TRUE(At(mine, {kMe, "ready"}).IsTrue());
  EXPECT_TRUE(At(mine, {kMe, "animationFinished"}).IsTrue());
  EXPECT_TRUE(At(doc, {"roundInfo", "secondTeamReady"}).IsNull());

  // A second press recomputes the strike from the toggles; the server lists me ready in time.
  Click("Canvas/RightPanel/toggleGroupHit/Head");
  PressReady();
  // The listing has to be pushed before the 3 seconds are over, because the check looks at the
  // battle held at that moment. Advancing 3.5 s then passes the point at which the button came
  // back the first time.
  script.SetReady(kMe, true, true);
  Push(script.battle);
  engine_->Advance(3.5);
  EXPECT_FALSE(Shown("Canvas/SkillPanel/ReadyButton")) << "listed as ready: it stays hidden";
  ASSERT_TRUE(Requested("/battle/ready", 2));
  // The first press went out with the strike as it stood; this one must carry HEAD from the toggle
  // clicked in between, so a strike remembered from the first press would fail here.
  EXPECT_EQ(Names(At(LastChoice(), {"roundInstant", kMe, "hitEnemy", "npc-rat"})),
            std::vector<std::string>{"HEAD"});
}

TEST_F(Battle, AFalseAnswerBringsTheReadyButtonBack) {
  BattleScript script = OneOnOne();
  Start(script);
  // The hold must be in place before the press, otherwise the answer could arrive while the test
  // is still ruling out the 3-second check as the reason for the button's return.
  HoldReady();
  PressReady();
  // Listed as ready, the 3-second check keeps the button hidden; only the answer brings it back.
  script.SetReady(kMe, true, true);
  Push(script.battle);
  engine_->Advance(3.5);
  ASSERT_FALSE(Shown("Canvas/SkillPanel/ReadyButton"));
  // The request has to have reached the server before there is anything to release, so frames run
  // until exactly one is held.
  ASSERT_TRUE(PumpUntil([&] { engine_->Step(1); }, [&] { return http_.HeldCount() == 1; }));
  // The status is 200 and the body says false: the request itself succeeded, and it is the content
  // of the answer that must bring the button back.
  http_.ReleaseHeld(PeerAnswer{200, "false"});
  ASSERT_TRUE(
      PumpUntil([&] { engine_->Step(1); }, [&] { return Shown("Canvas/SkillPanel/ReadyButton"); }));
}

// The first enemy has 0 of 90 health and the second 50 of 90. The choice must leave out
// roundInstant altogether instead of sending an empty strike or turning it on the living enemy,
// while the block is still sent.
TEST_F(Battle, ATargetWithoutHealthGetsNoStrike) {
  BattleScript script(
      {Fighter(kMe, "Aria", 2, 120), Fighter("acc-ally", "Borin", 3, 200)},
      {Fighter("npc-a", "Rat", 101, 0, 90, 0, 0), Fighter("npc-b", "Hound", 106, 50, 90, 0, 0)});
  Start(script);
  PressReady();
  ASSERT_TRUE(Requested("/battle/ready", 1));
  EXPECT_FALSE(LastChoice().HasMember("roundInstant"));
  EXPECT_TRUE(LastChoice().HasMember("roundDefense"));
}

TEST_F(Battle, AResolvedRoundIsPlayedBackAndReportedOnce) {
  BattleScript script = OneOnOne();
  Start(script);
  PressReady();
  // Two blows of 30 and 25 take 55 from the rat's 90 health, which is where the 35 / 90 below
  // comes from.
  script.Resolve(kMe, "npc-rat", {{PartOfBody::HEAD, 30}, {PartOfBody::CHEST, 25}});
  Push(script.battle);
  EXPECT_EQ(Screen().animationRound, 1);
  ASSERT_TRUE(Requested("/battle/animationReady", 1));
  const auto report = Requests("/battle/animationReady").front();
  EXPECT_NE(report.target.find("battleId=battle-1"), std::string::npos) << report.target;
  // The bars slide to the pushed values and the ready button is back for the next round.
  engine_->Advance(2);
  EXPECT_EQ(Screen().HPtextEnemy->text, "35 / 90");
  EXPECT_TRUE(Shown("Canvas/SkillPanel/ReadyButton"));
  // Three more seconds give the screen time to send a duplicate. The same resolved round stays
  // held throughout, so a report tied to frames instead of rounds would raise the count above 1.
  engine_->Advance(3);
  EXPECT_EQ(Requests("/battle/animationReady").size(), 1u) << "reported once per round";
}

// A battle joined late is caught up by counting animationRound towards the battle's round, one per
// frame, and then stopping. The last step checks the stop: with round 3 held, a further frame must
// leave the counter at 3.
TEST_F(Battle, AScreenOpenedAtRoundThreeCatchesUpOnePlaybackPerFrame) {
  BattleScript script = OneOnOne();
  script.battle.round = 3;
  Start(script);
  // The value is read instead of assumed because opening the screen may already have played some
  // rounds. If it is 1 here, the loop expects 2 and then 3; if it is already 3, the loop has
  // nothing to do.
  const int after = Screen().animationRound;
  EXPECT_GE(after, 1);
  for (int expected = after + 1; expected <= 3; ++expected) {
    engine_->Step(1);
    EXPECT_EQ(Screen().animationRound, expected);
  }
  engine_->Step(1);
  EXPECT_EQ(Screen().animationRound, 3);
}

// A running battle takes over from Castle and Inventory. A finished one leaves Skills open, and
// LoadScene stays put even though its battle is running.
TEST_F(Battle, TheLoaderOpensTheBattleOnlyFromTheOtherScreensAndOnlyWhileItRuns) {
  struct Case {
    const char* screen;
    bool finished;
    const char* expected;
  };
  const Case cases[] = {{"Castle", false, "Battle"},
                        {"Inventory", false, "Battle"},
                        {"Skills", true, "Skills"},
                        {"LoadScene", false, "LoadScene"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    // The state is cleared first so that the battle of the previous case cannot move the next
    // screen. The new battle is put in place only after the screen is open, so the switch has to
    // come from the frames that follow.
    ResetGameState();
    Open(c.screen);
    auto battle = std::make_shared<velmora::Battle>(OneOnOne().battle);
    battle->isFinished = c.finished;
    MainController::battle = battle;
    engine_->Step(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), c.expected);
  }
}

TEST_F(Battle, InATeamBattleMyDeathSwitchesTheViewToALivingTeammate) {
  BattleScript script({Fighter(kMe, "Aria", 2, 40), Fighter("acc-dead", "Cato", 4, 0),
                       Fighter("acc-ally", "Borin", 3, 200), Fighter("acc-far", "Lysa", 5, 150)},
                      {Fighter("npc-a", "Reaver", 108, 300, 300, 0, 0),
                       Fighter("npc-b", "Harpy", 105, 200, 200, 0, 0)});
  // The ally gets a target of its own, different from the first enemy in the list. That lets the
  // checks below tell a view that follows the ally's target from one that falls back on the first
  // enemy.
  script.battle.firstTeamfocus->Set("acc-ally", std::string("npc-b"));
  Start(script);
  PressReady();
  // The blow of 40 equals my remaining health, so this round kills me.
  script.Resolve("npc-a", kMe, {{PartOfBody::HEAD, 40}});
  Push(script.battle);
  ASSERT_TRUE(Requested("/battle/animationReady", 1));
  // The others finish their playback too; the next pushed state shows me dead.
  for (const char* id : {kMe.c_str(), "acc-dead", "acc-ally", "acc-far"})
    script.SetReady(id, false, true);
  Push(script.battle);
  engine_->Step(2);
  velmora::BattleController& screen = Screen();
  ASSERT_TRUE(screen.player);
  // The team order is me, Cato with 0 health, Borin, Lysa. Going down it, the view must pass over
  // me and Cato and stop at Borin.
  EXPECT_EQ(screen.player->accountId, "acc-ally") << "the first living teammate, not the dead one";
  EXPECT_EQ(screen.PlayerFocus, "npc-b");
  ASSERT_TRUE(screen.currentEnemy);
  EXPECT_EQ(screen.currentEnemy->accountId, "npc-b");
  EXPECT_FALSE(Shown("Canvas/SkillPanel"));
  EXPECT_FALSE(Shown("Canvas/LeftPanel"));
  EXPECT_FALSE(Shown("Canvas/RightPanel"));
  EXPECT_TRUE(Shown("Canvas/AliasPanel"));
  EXPECT_FALSE(Shown("Canvas/SkillPanel/ReadyButton")) << "watching, I do not fight";
  // The picker lists my team; the dead cannot be picked; picking another living one switches.
  auto* team = Path("Canvas/AliasPanel/Team");
  ASSERT_NE(team, nullptr);
  ASSERT_EQ(team->childObjects().size(), 4u);
  // The picker's entries follow the team order, so index 1 is Cato, the fighter who started with
  // no health.
  auto* dead = team->childObjects()[1]->GetComponent<engine::ui::Toggle>();
  EXPECT_FALSE(dead->interactable);
  {
    Keyboard keyboard(*engine_);
    engine::Input::QueueText("4");  // the fourth entry: Lysa
    engine_->Step(1);
  }
  // A manual pick overrides the automatic choice: Borin is still alive and comes earlier in the
  // team, yet the view must move to Lysa and stay with her.
  EXPECT_EQ(screen.ManualAlias, "acc-far");
  engine_->Step(2);
  EXPECT_EQ(screen.player->accountId, "acc-far");
  EXPECT_FALSE(Shown("Canvas/SkillPanel/ReadyButton"));
  engine::render::SaveScreenshot(std::filesystem::path(VELMORA_BINARY_DIR) / "battle-watching.png");
}

TEST_F(Battle, TheEndShowsTheResultAfterTheFightersLeaveAndLeavingClearsTheBattle) {
  engine::PlayerPrefs::SetString("PreviousScene", "World");
  BattleScript script = OneOnOne();
  Start(script);
  // The blow takes all 90 of the rat's health, so the final round still has a playback to run
  // while the battle is already marked as finished.
  script.Resolve(kMe, "npc-rat", {{PartOfBody::HEAD, 90}});
  script.battle.isFinished = true;
  script.battle.canDelete = true;
  script.battle.winnerTeam = 1;
  script.battle.roundInfo->playersBattleStatistics.emplace();
  auto stats = std::make_shared<velmora::BattleStatistics>();
  stats->damageDeal = "90";
  stats->getEXP = "45";
  // The statistics are keyed by account id, and the result window must show the figures stored
  // under mine: 45 experience and 90 damage, passed on as text.
  script.battle.roundInfo->playersBattleStatistics->Set(kMe, stats);
  Push(script.battle);
  EXPECT_TRUE(Screen().IsFinished);
  EXPECT_FALSE(Shown("Canvas/SkillPanel/ReadyButton"));
  // The window is due after 4 s. It must be closed at 3.5 s and open at 4.5 s, after the further
  // second below.
  engine_->Advance(3.5);
  EXPECT_FALSE(Shown("Canvas/afterBattleWindow")) << "one against one: 4 s";
  engine_->Advance(1);
  ASSERT_TRUE(Shown("Canvas/afterBattleWindow"));
  EXPECT_FALSE(Shown("Canvas/SkillPanel/ReadyButton")) << "the last playback opens no round";
  EXPECT_EQ(Screen().WinnerText->text, "WIN");
  EXPECT_EQ(Screen().PlayerExp->text, "45");
  EXPECT_EQ(Screen().PlayerDamage->text, "90");
  EXPECT_FALSE(engine::GameObject::Find("EnemySkin"));
  engine::render::SaveScreenshot(std::filesystem::path(VELMORA_BINARY_DIR) / "battle-result.png");
  {
    Keyboard keyboard(*engine_);
    // With the result window open, Return leaves the battle; during a round the same key declares
    // readiness.
    engine::Input::QueueKey(engine::KeyCode::Return);  // leave
    engine_->Step(2);
  }
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "World");
  EXPECT_EQ(MainController::battle, nullptr);
}

// Renders the screen in the middle of a round: the fighters stand over the arena between the
// panels, with their effects. The frame is kept in the build folder for the documentation.
TEST_F(Battle, TheFightersAreDrawnOverTheArena) {
  std::string error;
  velmora::AssetsStorage::skills = engine::assets::AssetBundle::LoadFromFile(
      std::filesystem::path(VELMORA_BINARY_DIR) / "generated/store/Skills/skills", &error);
  ASSERT_TRUE(velmora::AssetsStorage::skills) << error;
  auto hero = Hero();
  hero->name = "Aria the Knight";
  hero->CharactersSkill.emplace();
  const std::pair<const char*, int> skills[] = {
      {"Shield Wall", 101}, {"Oathstrike", 102}, {"Cleave", 201}, {"Bloodthirst", 203}};
  for (const auto& [name, icon] : skills) {
    auto skill = SkillOf(icon, name, 15, velmora::DamageType::PHYSICAL);
    // The icon number is set on its own as well, so each button draws its picture from the skills
    // bundle loaded above.
    skill->iconId = icon;
    hero->CharactersSkill->push_back(skill);
  }
  (*hero->CharactersSkill)[1]->cooldown = 2;
  BattleScript script({Fighter(kMe, "Aria the Knight", 2, 120, 300, 80, 100)},
                      {Fighter("npc-brute", "Quarry Brute", 104, 160, 220, 30, 60)});
  Start(script, hero);
  auto ward = SkillOf(101, "Shield Wall", 0, velmora::DamageType::PHYSICAL);
  ward->type = velmora::SkillsType::BUFF;
  ward->kind = velmora::SkillsKind::SHIELD;
  ward->power = 120;
  ward->duration = 2;
  ward->maxDuration = 3;
  auto stun = SkillOf(102, "Oathstrike", 0, velmora::DamageType::PHYSICAL);
  stun->type = velmora::SkillsType::DEBUFF;
  stun->duration = 1;
  stun->maxDuration = 2;
  stun->stack = 2;
  script.Resolve(kMe, "npc-brute", {{PartOfBody::HEAD, 34}, {PartOfBody::CHEST, 21}});
  script.battle.buffs.emplace();
  script.battle.buffs->Set(kMe, std::vector{ward});
  script.battle.buffs->Set("npc-brute", std::vector{stun});
  Push(script.battle);
  engine_->Advance(2.3);  // the second blow has landed
  const auto& frame = engine::render::RenderFrame();
  ASSERT_EQ(frame.width(), 1280);
  // Counts the pixels in one column, from row 330 to row 559, whose red value differs from a
  // single background sample at (640, 520), midway between the fighters. A column with no figure
  // in it should stay close to 0; more than 20 of the 230 rows must differ to count as a drawn
  // figure.
  auto drawnColumn = [&](int x) {
    int differs = 0;
    const auto bg = frame.at(640, 520);
    for (int y = 330; y < 560; ++y) differs += frame.at(x, y).r != bg.r;
    return differs;
  };
  // The fighters stand 225 pixels either side of the centre of the 1280-wide frame, so the columns
  // sampled are 415 and 865.
  EXPECT_GT(drawnColumn(640 - 225), 20) << "the hero";
  EXPECT_GT(drawnColumn(640 + 225), 20) << "the monster";
  EXPECT_EQ(Must("Canvas/BuffContent").childObjects().size(), 1u);
  EXPECT_EQ(Must("Canvas/EnemyBuffContent").childObjects().size(), 1u);
  engine::render::SaveScreenshot(std::filesystem::path(VELMORA_BINARY_DIR) / "battle-screen.png");
  // The bundle sits in a static member that outlives the test, so it is dropped here to keep later
  // tests from starting with it.
  velmora::AssetsStorage::UnloadAll();
}

}  // namespace

namespace {

using namespace velmora_test;

// The hero carries two weapons so that two strikes can be chosen. The four typed characters must
// end up as Legs blocked, Head and Legs struck, and Ember used.
TEST_F(Battle, TheKeyboardChoosesThePartsAndASkillAndDeclaresReady) {
  auto hero = Hero();
  hero->equipmentCharacter->left_hand_item = Hand(velmora::KindType::KNIFE);
  hero->equipmentCharacter->right_hand_item = Hand(velmora::KindType::SWORD);
  BattleScript script = OneOnOne();
  Start(script, hero);
  Keyboard keyboard(*engine_);
  engine::Input::QueueText("5qg6");
  engine_->Step(1);
  // Return is queued a frame after the text, so the choices are already made when readiness is
  // declared and the request carries them.
  engine::Input::QueueKey(engine::KeyCode::Return);
  engine_->Step(1);
  ASSERT_TRUE(Requested("/battle/ready", 1));
  auto doc = LastChoice();
  EXPECT_EQ(Names(At(doc, {"roundDefense", kMe})), std::vector<std::string>{"LEGS"});
  EXPECT_EQ(Names(At(doc, {"roundInstant", kMe, "hitEnemy", "npc-rat"})),
            (std::vector<std::string>{"HEAD", "LEGS"}));
  ASSERT_TRUE(At(doc, {"roundUseSkills", kMe}).IsArray());
  EXPECT_EQ(Str(At(doc, {"roundUseSkills", kMe, "0", "name"})), "Ember");
}

}  // namespace

namespace {

using namespace velmora_test;

// Counts lines, not hits: a line holding the text twice adds 1. A file that cannot be opened gives
// 0, so a missing log shows up as a wrong count in the checks.
int Occurrences(const std::filesystem::path& file, const std::string& text) {
  std::ifstream in(file);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) n += line.find(text) != std::string::npos;
  return n;
}

// The battle start goes to the analytics; a hero off the battle is noted in the crash log once
// per screen, not on every frame until the player leaves.
TEST_F(Battle, TheStartIsCountedAndTheHeroOffTheBattleIsNotedOnce) {
  TempFolder data;
  base::log::Init(data.path());
  BattleScript script = OneOnOne();
  auto hero = Hero();
  Start(script, hero);
  // The hero is taken off the battle while the battle itself is still held, which is the mismatch
  // the screen has to note.
  hero->onBattle = false;
  hero->battleId.reset();
  PushCharacter(*hero);
  // Over 120 frames a note written per frame would show up about 120 times, so the expected count
  // of 1 proves that it is written once.
  engine_->Step(120);
  // The log is closed before its files are read, so the counts are taken from finished files.
  base::log::Shutdown();
  EXPECT_EQ(Occurrences(data.path() / "analytics.jsonl", "BattleStart_NPC"), 1);
  EXPECT_EQ(Occurrences(data.path() / "crashlog.jsonl", "Battle is null: BATTLE ID NULL:"), 1);
}

}  // namespace

namespace {

using namespace velmora_test;

// The battle type is one to one between heroes, and here both ratings are shown. The rival's 1250
// is set above; my fighter is given none in this test and reads as 0.
TEST_F(Battle, AnArenaRivalShowsItsRatingAndStandsMirrored) {
  auto rival = Fighter("acc-rival", "Kael", 5, 200);
  rival->arenaRating = 1250;
  BattleScript script({Fighter(kMe, "Aria", 2, 120)}, {rival}, velmora::BattleType::ONE_TO_ONE);
  Start(script);
  EXPECT_TRUE(Shown("Canvas/EnemyPanel/EnemyRating"));
  EXPECT_EQ(Screen().EnemyRating->text, "Arena Rating: 1250");
  EXPECT_EQ(Screen().PlayerRating->text, "Arena Rating: 0");
  engine::GameObject* figure = engine::GameObject::Find("EnemySkin");
  ASSERT_NE(figure, nullptr);
  EXPECT_FLOAT_EQ(figure->transform().localScale().x, -80) << "a hero facing mine";
}

TEST_F(Battle, WhenTheTargetFallsTheServersNextTargetIsShownWithItsOwnFigure) {
  BattleScript script({Fighter(kMe, "Aria", 2, 120)},
                      {Fighter("npc-a", "Marsh Rat", 101, 20, 90, 0, 0),
                       Fighter("npc-b", "Cinder Hound", 106, 80, 80, 0, 0)});
  Start(script);
  engine::GameObject* first = engine::GameObject::Find("EnemySkin");
  ASSERT_NE(first, nullptr);
  PressReady();
  script.Resolve(kMe, "npc-a", {{PartOfBody::HEAD, 20}});
  // The same push carries the fatal blow, 20 against 20 health, and the server's choice of the
  // next target. The screen must play the blow on npc-a first and switch to npc-b afterwards.
  script.battle.firstTeamfocus->Set(kMe, std::string("npc-b"));
  Push(script.battle);
  ASSERT_TRUE(Requested("/battle/animationReady", 1));
  engine_->Step(2);
  velmora::BattleController& screen = Screen();
  EXPECT_EQ(screen.PlayerFocus, "npc-b");
  ASSERT_TRUE(screen.currentEnemy);
  EXPECT_EQ(screen.currentEnemy->accountId, "npc-b");
  EXPECT_EQ(screen.nameEnemy->text, "Cinder Hound");
  EXPECT_EQ(screen.HPtextEnemy->text, "80 / 80");
  engine::GameObject* second = engine::GameObject::Find("EnemySkin");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first) << "the new target's figure replaced the fallen one's";
  ASSERT_NE(screen.EnemyAnimator.get(), nullptr);
  // A fallen figure's State is 9. A value of 0 shows that the new figure did not take over the
  // death pose of the one it replaced.
  EXPECT_EQ(screen.EnemyAnimator->GetInteger("State"), 0) << "the new target stands";
  bool portrait = false;
  for (auto* child : Must("Canvas/EnemyPanel/Portrait/avatarEnemy").childObjects())
    portrait |= !child->isDestroying() && child->name() == "106";
  EXPECT_TRUE(portrait) << "the portrait is the new target's";
}

}  // namespace

namespace {

using namespace velmora_test;

// The previous screen is normally reopened under its own name. Castle is the exception and leads
// to Arena.
TEST_F(Battle, LeavingReturnsToThePreviousScreenAndTheCastleLeadsToTheArena) {
  const std::pair<const char*, const char*> cases[] = {
      {"Castle", "Arena"}, {"World", "World"}, {"Inventory", "Inventory"}};
  BattleScript script = OneOnOne();
  Start(script);
  for (const auto& [previous, expected] : cases) {
    SCOPED_TRACE(previous);
    // Leaving ends the battle screen, so every case needs it opened again before the next
    // departure.
    Reopen(script, Hero());
    engine::PlayerPrefs::SetString("PreviousScene", previous);  // as the screen left had stored
    Screen().LoadPrevScene();
    engine_->Step(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), expected);
  }
}

}  // namespace

namespace {

using namespace velmora_test;

// The world map leaves the location's background for the battle; the sound settings apply.
TEST_F(Battle, TheLocationsBackgroundAndTheSoundSettingsComeFromThePreferences) {
  engine::PlayerPrefs::SetInt("backgroundId", 12);
  engine::PlayerPrefs::SetInt("SoundMute", 1);
  engine::PlayerPrefs::SetFloat("SoundVolume", 0.25f);
  BattleScript script = OneOnOne();
  Start(script);
  velmora::BattleController& screen = Screen();
  ASSERT_TRUE(screen.background);
  ASSERT_TRUE(screen.background->sprite);
  EXPECT_EQ(screen.background->sprite->id, "Background/12");
  // The stored location goes back to 0 once it has been used, which is what makes the reopened
  // screen below fall back on the arena. The -1 fallback tells a stored 0 from a missing key.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("backgroundId", -1), 0) << "used once";
  ASSERT_TRUE(screen.audioSource);
  EXPECT_TRUE(screen.audioSource->mute);
  EXPECT_FLOAT_EQ(screen.audioSource->volume, 0.25f);

  // Without a location the arena stays.
  Reopen(script, Hero());
  // The reference taken earlier belongs to the screen before the reopening, so the current one is
  // looked up again.
  ASSERT_TRUE(Screen().background->sprite);
  EXPECT_EQ(Screen().background->sprite->id, "Background/Battle");
}

}  // namespace
