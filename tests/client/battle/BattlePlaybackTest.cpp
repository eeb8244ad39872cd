// The round playback on the virtual clock (the skills first, then blows 0.7 s apart, the
// playback reported once), the skill and blow texts with their colours, and the screens around a
// battle: the result window's spoils and damage list, the advert count, the location window's
// registration buttons, the team window, the arena and its league tables.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "BattleFixture.h"
#include "ComponentOf.h"
#include "client/battle/BattlRegistrationButton.h"
#include "client/battle/BattleFlowWidgets.h"
#include "client/state/Configuration.h"
#include "client/world/GlobalLocationInfo.h"
#include "engine/render/Renderer.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "services/Advertising.h"

namespace {

using namespace velmora_test;
using velmora::MainController;
using velmora::PartOfBody;
using velmora::Ptr;
using velmora::ResultType;

// Presses a button by running its click listeners directly, with no pointer event or frame. A
// missing object or button records a failure and returns from Tap alone, so the calling test goes
// on to its next line.
void Tap(engine::GameObject* o) {
  ASSERT_NE(o, nullptr);
  auto* b = o->GetComponent<engine::ui::Button>();
  ASSERT_NE(b, nullptr) << o->name();
  b->onClick.Invoke();
}

// Every text now under a log anchor, by its words.
std::map<std::string, engine::Color> Texts(const std::string& log) {
  // Keyed by the words, so two labels with the same words become one entry and the one visited
  // last gives the colour. A missing anchor gives an empty map rather than a failure.
  std::map<std::string, engine::Color> out;
  if (auto* anchor = engine::GameObject::FindByPath(log))
    for (auto* t : anchor->GetComponentsInChildren<engine::ui::Text>(false))
      if (!t->text.empty()) out[t->text] = t->color;
  return out;
}

// Adds two things to the battle fixture: builders that write results into a BattleScript, and a
// watcher that samples the two logs. A test fills the script, pushes it, calls Watch and then
// looks words up in `seen`. The builders change the script alone, so nothing reaches the screen
// until Push encodes it.
class Playback : public Battle {
 protected:
  // Steps the virtual clock a frame at a time until `seconds` passed, noting when each text first
  // showed on either log.
  void Watch(double seconds) {
    // Whole frames at 60 a second: 8 s gives 480 steps. Times are therefore known to about 0.017
    // s, which the 0.05 s tolerance of the blow intervals covers.
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
      engine_->Advance(1.0 / 60);
      now += 1.0 / 60;
      // Sampled after each frame, because a text may be gone again before the watch ends. The
      // first sighting is kept: later colour changes or a repeat of the same words do not touch
      // the entry. Words that appear on both logs in the same frame are credited to the enemy's
      // log, which is read first.
      for (const char* log : {"Canvas/EnemyLogObj", "Canvas/PlayerLogObj"})
        for (const auto& [text, colour] : Texts(log))
          if (!seen.contains(text)) seen[text] = {now, colour, log};
    }
  }
  // The first sighting of a text: the time by `now`, the colour it had in that frame and the path
  // of the log it was under.
  struct Seen {
    double at;
    engine::Color colour;
    std::string log;
  };
  // Starts empty for each test, since every test gets its own fixture object. A test that plays
  // several rounds has to clear it between them, or words from an earlier round would still count
  // as seen.
  std::map<std::string, Seen> seen;
  // Seconds spent inside Watch, not the engine's own time: frames run by Start, Push or Requested
  // are not added. A test that pushes once and then watches can thus read `at` as the time since
  // the push, less the one frame Push runs.
  double now = 0;

  // Wraps a fixed skill, Firebolt, in a result, so the expected texts differ by type, kind and
  // numbers and not by name. The duration fields are left for the caller to set when a case
  // depends on them.
  static Ptr<velmora::SkillResult> SkillResult(velmora::SkillsType type, velmora::SkillsKind kind,
                                               bool success, int damage, int heal = 0) {
    auto s = SkillOf(31, "Firebolt", 10, velmora::DamageType::MAGIC);
    s->type = type;
    s->kind = kind;
    // The target side follows from the arguments: a BUFF type or a HEAL kind goes to allies, the
    // rest to the enemy. An INSTANT heal is thus for allies, while an INSTANT mana burn or a
    // DEBUFF silence is for the enemy.
    s->targetType = type == velmora::SkillsType::BUFF || kind == velmora::SkillsKind::HEAL
                        ? velmora::SkillsTarget::ALLIES
                        : velmora::SkillsTarget::ENEMY;
    auto r = std::make_shared<velmora::SkillResult>();
    r->success = success;
    r->damage = damage;
    r->heal = heal;
    r->charactersSkill = s;
    return r;
  }
  // The next round, resolved without any results yet.
  static void NextRound(BattleScript& script) {
    // The round number has to grow for the push to stand for a new round. Emplacing the results
    // drops those of the round before, so earlier texts are not sent again. Unlike Resolve, this
    // resets the hero's readiness and leaves the other fighters' as it was.
    ++script.battle.round;
    script.battle.roundResults.emplace();
    script.SetReady(kMe, false, false);
  }
  // Adds blows to the current round without raising its number or resetting readiness, so it can
  // complete a round that Resolve began. It must come after Resolve, which replaces the whole
  // result map and would drop what was added before.
  static void AddBlows(BattleScript& script, const std::string& actor, const std::string& target,
                       std::vector<std::pair<PartOfBody, int>> blows) {
    if (!script.battle.roundResults) script.battle.roundResults.emplace();
    // Each missing level is created on the way down: the actor's entry, its blow map, then the
    // list for this target. Existing levels are kept, so blows can join an actor who already has
    // skill results, and repeated calls append in playing order.
    auto& entry = (*script.battle.roundResults)[actor];
    if (!entry) entry = std::make_shared<velmora::RoundResult>();
    if (!entry->instantResults) entry->instantResults.emplace();
    auto& list = (*entry->instantResults)[target];
    if (!list) list.emplace();
    for (auto [part, damage] : blows) {
      auto b = std::make_shared<velmora::InstantResult>();
      // The result type stays unset here, where Resolve writes DAMAGE; the playback is expected to
      // show such a blow as a plain one, like "NECK 12".
      b->partOfBody = part;
      b->damage = damage;
      list->push_back(b);
      // HP is lowered in the script as well, because the screen's bars end at the pushed values.
      // It stops at 0, and a target outside both teams is passed over.
      if (auto m = script.Member(target)) m->HP = std::max(0, m->HP - damage);
    }
  }
  // Files a skill result under its actor and target; each such pair has its own list. No HP is
  // changed, so a damage or heal given this way affects the playback and not the values the bars
  // end at.
  static void AddSkill(BattleScript& script, const std::string& actor, const std::string& target,
                       Ptr<velmora::SkillResult> r) {
    if (!script.battle.roundResults) script.battle.roundResults.emplace();
    auto& entry = (*script.battle.roundResults)[actor];
    if (!entry) entry = std::make_shared<velmora::RoundResult>();
    if (!entry->skillsResults) entry->skillsResults.emplace();
    auto& list = (*entry->skillsResults)[target];
    if (!list) list.emplace();
    list->push_back(std::move(r));
  }
};

TEST_F(Playback, BlowsLandSevenTenthsOfASecondApartAndThePlaybackIsReportedOnce) {
  BattleScript script = OneOnOne();
  Start(script);
  PressReady();
  // The rat goes from 90 to 60, 35 and then 30 HP, which is the "30 / 90" expected at the end. The
  // hero's three blows go in first, and the rat's answer is then added to the same round.
  script.Resolve(kMe, "npc-rat",
                 {{PartOfBody::HEAD, 30}, {PartOfBody::CHEST, 25}, {PartOfBody::LEGS, 5}});
  AddBlows(script, "npc-rat", kMe, {{PartOfBody::NECK, 12}});
  Push(script.battle);
  Watch(8);
  ASSERT_TRUE(seen.contains("HEAD 30") && seen.contains("CHEST 25") && seen.contains("LEGS 5"));
  EXPECT_GE(seen["HEAD 30"].at, 1.0) << "the skills step comes first";
  EXPECT_NEAR(seen["CHEST 25"].at - seen["HEAD 30"].at, 0.7, 0.05);
  EXPECT_NEAR(seen["LEGS 5"].at - seen["CHEST 25"].at, 0.7, 0.05);
  EXPECT_EQ(seen["HEAD 30"].log, "Canvas/EnemyLogObj");
  ASSERT_TRUE(seen.contains("NECK 12")) << "then the enemy strikes back";
  EXPECT_EQ(seen["NECK 12"].log, "Canvas/PlayerLogObj");
  EXPECT_GT(seen["NECK 12"].at, seen["HEAD 30"].at);
  // If the report already arrived during the watch, this returns without waiting. The path is
  // matched as a prefix, so the choice sent by PressReady to /battle/ready is not counted here.
  ASSERT_TRUE(Requested("/battle/animationReady", 1));
  // Five more seconds give a second report time to arrive; without them the count of one would
  // prove little.
  Watch(5);
  EXPECT_EQ(Requests("/battle/animationReady").size(), 1u) << "reported once per round";
  EXPECT_EQ(Screen().HPtextEnemy->text, "30 / 90") << "the bars slid to the pushed values";
}

TEST_F(Playback, ARoundWithoutResultsWaitsTheSkillsStepAndReports) {
  BattleScript script = OneOnOne();
  Start(script);
  NextRound(script);
  Push(script.battle);
  // 0.9 s is still inside the one-second skills step, which is waited for even when there are no
  // skills. The next 0.3 s bring the total to 1.2 s, past its end.
  Watch(0.9);
  EXPECT_TRUE(Requests("/battle/animationReady").empty());
  Watch(0.3);
  EXPECT_TRUE(Requested("/battle/animationReady", 1));
}

TEST_F(Playback, BlowResultsAndCounterattacks) {
  BattleScript script = OneOnOne();
  Start(script);
  script.Resolve(kMe, "npc-rat",
                 {{PartOfBody::HEAD, 0}, {PartOfBody::CHEST, 44}, {PartOfBody::BELT, 7}});
  // A reference into the script itself, so the types set below are what Push encodes. Resolve has
  // recorded all three as DAMAGE and has already taken 0, 44 and 7 from the rat's HP; changing the
  // type leaves that HP alone.
  auto& blows = *(*(*script.battle.roundResults->Find(kMe))->instantResults->Find("npc-rat"));
  blows[0]->resultType = ResultType::BLOCK;
  blows[1]->resultType = ResultType::CRITICAL;
  blows[2]->resultType = ResultType::COUNTERATTACK;
  Push(script.battle);
  Watch(6);
  EXPECT_TRUE(seen.contains("HEAD BLOCK"));
  ASSERT_TRUE(seen.contains("CHEST CRITICAL 44"));
  // A critical blow is red. Exact comparison works because 1 and 0 have no rounding as floats.
  EXPECT_EQ(seen["CHEST CRITICAL 44"].colour.r, 1.f);
  EXPECT_EQ(seen["CHEST CRITICAL 44"].colour.g, 0.f);
  EXPECT_FALSE(seen.contains("BELT 7")) << "a counterattacked blow has no text of its own";
  // The words name the counterattack in place of the body part. The hero struck this blow, so the
  // attacker's log is the player's, while the block and critical texts belong to the target's
  // side.
  ASSERT_TRUE(seen.contains("COUNTERATTACK 7"));
  EXPECT_EQ(seen["COUNTERATTACK 7"].log, "Canvas/PlayerLogObj") << "on the attacker's log";
}

TEST_F(Playback, SkillTextsInTheirColoursOnTheirLogs) {
  using velmora::SkillsKind;
  using velmora::SkillsType;
  // One row per round, all played in the same battle. Rows reuse the same words, such as
  // "Firebolt" and "SKILL FAILED", so the log and the colour are what tell them apart.
  struct {
    const char* what;
    Ptr<velmora::SkillResult> result;
    std::optional<std::string> text;  // none: nothing is shown
    const char* log;
    // Zero alpha means the colour is not compared; the damage row uses this and checks the words
    // and the log alone.
    engine::Color colour;
  } cases[] = {
      {"damage",
       SkillResult(SkillsType::INSTANT, SkillsKind::DAMAGE, true, 40),
       "Firebolt 40",
       "Canvas/EnemyLogObj",
       {0, 0, 0, 0}},
      {"a failed enemy skill",
       SkillResult(SkillsType::INSTANT, SkillsKind::DAMAGE, false, 0),
       "SKILL FAILED",
       "Canvas/EnemyLogObj",
       {219 / 255.f, 139 / 255.f, 63 / 255.f, 1}},
      {"a failed ally skill",
       SkillResult(SkillsType::BUFF, SkillsKind::UP_STAT, false, 0),
       "SKILL FAILED",
       "Canvas/PlayerLogObj",
       {219 / 255.f, 139 / 255.f, 63 / 255.f, 1}},
      {"a buff",
       SkillResult(SkillsType::BUFF, SkillsKind::UP_STAT, true, 0),
       "Firebolt",
       "Canvas/PlayerLogObj",
       {209 / 255.f, 214 / 255.f, 163 / 255.f, 1}},
      {"a heal",
       SkillResult(SkillsType::INSTANT, SkillsKind::HEAL, true, 25),
       "+ 25 HP",
       "Canvas/PlayerLogObj",
       {111 / 255.f, 1, 70 / 255.f, 1}},
      {"a mana burn",
       SkillResult(SkillsType::INSTANT, SkillsKind::MANA_BURN, true, 9),
       "- 9 MP",
       "Canvas/EnemyLogObj",
       {56 / 255.f, 152 / 255.f, 214 / 255.f, 1}},
      {"a silence in its first round",
       SkillResult(SkillsType::DEBUFF, SkillsKind::SILENCE, true, 0),
       "Firebolt",
       "Canvas/EnemyLogObj",
       {63 / 255.f, 219 / 255.f, 211 / 255.f, 1}},
      {"a silence already running",
       SkillResult(SkillsType::DEBUFF, SkillsKind::SILENCE, true, 0),
       std::nullopt,
       "",
       {0, 0, 0, 0}},
  };
  // Set by position, so a row inserted above the two silences means changing these indices. Both
  // last 3 rounds: with 2 left the skill is in its first round and is announced, with 1 left it is
  // already running and stays silent.
  cases[6].result->charactersSkill->duration = 2;
  cases[6].result->charactersSkill->maxDuration = 3;
  cases[7].result->charactersSkill->duration = 1;
  cases[7].result->charactersSkill->maxDuration = 3;
  BattleScript script = OneOnOne();
  Start(script);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this a text from an earlier row would satisfy the check, or keep its old log and
    // colour, since Watch records first sightings. The clock `now` runs on, which is harmless
    // because no times are compared here.
    seen.clear();
    NextRound(script);
    // Every result is filed under the rat, the buff and the heal included. Their expected place on
    // the player's log therefore cannot come from this key and has to come from the skill itself.
    AddSkill(script, kMe, "npc-rat", c.result);
    Push(script.battle);
    Watch(4);
    // For the silent case the absence of the skill's name after four seconds is the whole check;
    // there is no log or colour to compare.
    if (!c.text) {
      EXPECT_FALSE(seen.contains("Firebolt"));
      continue;
    }
    ASSERT_TRUE(seen.contains(*c.text));
    EXPECT_EQ(seen[*c.text].log, c.log);
    if (c.colour.a > 0) {
      // 0.01 is about two and a half steps of a 255-step channel, enough for rounding and too
      // little to confuse one listed colour with another.
      EXPECT_NEAR(seen[*c.text].colour.r, c.colour.r, 0.01);
      EXPECT_NEAR(seen[*c.text].colour.g, c.colour.g, 0.01);
      EXPECT_NEAR(seen[*c.text].colour.b, c.colour.b, 0.01);
    }
  }
}

TEST_F(Playback, TwoSkillListsOfThePlayerAndOneOfTheEnemyTakeSevenSecondsBeforeTheBlows) {
  BattleScript script = OneOnOne();
  Start(script);
  // Resolve has to come before the skills are added, because it starts a new result map. The three
  // calls below then make three lists: hero to rat, hero to himself and rat to hero.
  script.Resolve(kMe, "npc-rat", {{PartOfBody::HEAD, 3}});
  AddSkill(script, kMe, "npc-rat",
           SkillResult(velmora::SkillsType::INSTANT, velmora::SkillsKind::DAMAGE, true, 4));
  AddSkill(script, kMe, kMe,
           SkillResult(velmora::SkillsType::INSTANT, velmora::SkillsKind::HEAL, true, 6));
  AddSkill(script, "npc-rat", kMe,
           SkillResult(velmora::SkillsType::INSTANT, velmora::SkillsKind::DAMAGE, true, 5));
  Push(script.battle);
  Watch(10);
  ASSERT_TRUE(seen.contains("HEAD 3"));
  // The blow waits for all three lists: it must fall from 7 s up to 8 s after the push, against
  // about 1 s in a round with no skills.
  EXPECT_GE(seen["HEAD 3"].at, 7.0);
  EXPECT_LT(seen["HEAD 3"].at, 8.0);
}

// ---- around the battle ----

TEST_F(Battle, TheResultWindowShowsMySpoilsAndTheDamageListInTextOrder) {
  BattleScript script({Fighter(kMe, "Aria", 2, 120), Fighter("acc-ally", "Borin", 3, 50)},
                      {Fighter("npc-rat", "Marsh Rat", 101, 0, 90, 0, 0)});
  Start(script);
  script.battle.isFinished = script.battle.canDelete = true;
  script.battle.winnerTeam = 1;
  script.battle.roundInfo->playersBattleStatistics.emplace();
  // The first pair fixes the element type for the bare braces after it. Damage is kept as text, as
  // in the record itself, and that is why the order checked below is one of texts.
  for (const auto& [id, damage] : {std::pair{kMe, "120"}, {"acc-ally", "95"}, {"npc-rat", "7"}}) {
    auto s = std::make_shared<velmora::BattleStatistics>();
    s->damageDeal = damage;
    s->getEXP = "30";
    script.battle.roundInfo->playersBattleStatistics->Set(id, s);
  }
  script.battle.goldDrop.emplace();
  script.battle.goldDrop->Set(kMe, 7);
  auto sword = std::make_shared<velmora::Item>();
  // The two ids differ on purpose of the check: the tile looked for below ends in 77, so naming it
  // by the base id 1601 would fail.
  sword->id = 77;
  sword->base_item_id = 1601;
  sword->name = "Rusty Blade";
  script.battle.itemDrop.emplace();
  script.battle.itemDrop->Set(kMe, std::vector<Ptr<velmora::Item>>{sword});
  Push(script.battle);
  // 2.9 s and then 3.1 s lie on either side of the 3 s delay. A one-on-one battle waits 4 s; here
  // a single team of two is enough for the shorter delay.
  engine_->Advance(2.9);
  EXPECT_FALSE(Shown("Canvas/afterBattleWindow")) << "two a side: 3 s";
  engine_->Advance(0.2);
  ASSERT_TRUE(Shown("Canvas/afterBattleWindow"));
  EXPECT_EQ(Screen().WinnerText->text, "WIN");
  EXPECT_TRUE(Shown("Canvas/afterBattleWindow/FireworkL"));
  ASSERT_TRUE(Shown("Canvas/afterBattleWindow/Gold"));
  EXPECT_EQ(
      velmora_test::ComponentOf<engine::ui::Text>(Must("Canvas/afterBattleWindow/Gold/Amount"))
          .text,
      "7");
  EXPECT_TRUE(Shown("Canvas/afterBattleWindow/Items/77")) << "an item tile named by the item's id";
  // 120, 7 and 95 compared as texts: 120, 7, 95; my team's rows on the left.
  engine_->Step(1);
  std::vector<std::string> first, second;
  for (auto* row : Must("Canvas/afterBattleWindow/FirstTeamDamage").childObjects())
    first.push_back(velmora_test::ComponentOf<velmora::BattleResultInfo>(*row).DamageText->text);
  for (auto* row : Must("Canvas/afterBattleWindow/SecondTeamDamage").childObjects())
    second.push_back(velmora_test::ComponentOf<velmora::BattleResultInfo>(*row).DamageText->text);
  EXPECT_EQ(first, (std::vector<std::string>{"120", "95"}));
  EXPECT_EQ(second, std::vector<std::string>{"7"});
  // The team lists cannot tell the two orders apart: by falling number they would also read 120,
  // 95 and 7. The joint order can, since "7" sorts before "95" as text but would come last by
  // falling number.
  EXPECT_EQ(velmora::BattleResultScript::Order(script.battle.roundInfo->playersBattleStatistics),
            (std::vector<std::string>{kMe, "npc-rat", "acc-ally"}));
  // Saves a picture for a person to look at; the test compares no pixels.
  engine::render::SaveScreenshot(std::filesystem::path(VELMORA_BINARY_DIR) /
                                 "battle-result-drops.png");
}

TEST_F(Battle, ALossHidesTheVideoButtonAndShowsNoSpoils) {
  BattleScript script = OneOnOne();
  Start(script);
  script.battle.isFinished = script.battle.canDelete = true;
  // The hero is in the first team, so a win for team 2 is his loss. The statistics are present but
  // empty, and the drop maps stay unset, which leaves them out of the pushed JSON.
  script.battle.winnerTeam = 2;
  script.battle.roundInfo->playersBattleStatistics.emplace();
  Push(script.battle);
  // Just past the 4 s that a one-on-one battle waits before its result window.
  engine_->Advance(4.1);
  ASSERT_TRUE(Shown("Canvas/afterBattleWindow"));
  EXPECT_EQ(Screen().WinnerText->text, "LOSE");
  EXPECT_FALSE(Shown("Canvas/afterBattleWindow/AdButton"));
  EXPECT_FALSE(Shown("Canvas/afterBattleWindow/Gold"));
  EXPECT_FALSE(Shown("Canvas/afterBattleWindow/FireworkL"));
  auto* drops = Must("Canvas/afterBattleWindow").GetComponent<velmora::DropScript>();
  ASSERT_NE(drops, nullptr);
  // Both flags are expected to be true although nothing dropped: having no spoils also ends the
  // drop step, so it is not left waiting for some.
  EXPECT_TRUE(drops->DropIsSet);
  EXPECT_TRUE(drops->RewardShown);
}

TEST_F(Battle, AnAdvertAfterEveryCountOfBattlesAndNeverWithZero) {
  // The count is raised first and then compared. With 5 and 4 it reaches 5, so an advert starts
  // and the count returns to 0. With noAds or premium it also reaches 5 but stays there with no
  // advert. An interval of 0 turns adverts off while the count still grows, from 9 to 10.
  const struct {
    int every, before;
    bool noAds, premium;
    bool advert;
    int after;
  } cases[] = {
      {5, 4, false, false, true, 0},  {5, 0, false, false, false, 1},
      {5, 3, false, false, false, 4}, {5, 4, true, false, false, 5},
      {5, 4, false, true, false, 5},  {0, 9, false, false, false, 10},
      {3, 2, false, false, true, 0},
  };
  BattleScript script = OneOnOne();
  Start(script);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.every) + "/" + std::to_string(c.before));
    services::Advertising::Reset();
    auto& hero = MainController::character;
    ASSERT_TRUE(hero);
    // Both exemptions are written for every row, so one row's setting does not carry over into the
    // next.
    hero->noAds = c.noAds;
    hero->premium = std::make_shared<velmora::Premium>();
    hero->premium->active = c.premium;
    // The screen asks for an advert once in its life, and all rows share one screen, so the flag
    // has to be cleared or later adverts would be held back.
    Screen().adsIsShow = false;
    velmora::Configuration::countBattleForADS = c.every;
    engine::PlayerPrefs::SetInt("BattleCount", c.before);
    Screen().SaveBattleCount();
    EXPECT_EQ(services::Advertising::Started(services::AdKind::Interstitial), c.advert ? 1 : 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("BattleCount", -1), c.after);
  }
  // One request per battle screen.
  Screen().adsIsShow = false;
  Screen().SaveBattleCount();
  // With an interval of 1 each battle is due an advert. The last row left the count at 0 and the
  // call above made it 1, so both calls below qualify by count; a total of one shows that the
  // second was held back.
  velmora::Configuration::countBattleForADS = 1;
  MainController::character->noAds = false;
  MainController::character->premium.reset();
  services::Advertising::Reset();
  Screen().SaveBattleCount();
  Screen().SaveBattleCount();
  EXPECT_EQ(services::Advertising::Started(services::AdKind::Interstitial), 1);
  // The interval and the advert record are static and outlive this battle screen, so the test does
  // not leave its interval of 1 behind.
  velmora::Configuration::countBattleForADS = 5;
  services::Advertising::Reset();
}

TEST_F(Battle, TheTeamWindowListsBothTeamsWithTheirClasses) {
  auto mage = Fighter(kMe, "Aria", 2, 120);
  mage->skillsBranch = 6;
  auto odd = Fighter("acc-odd", "Nox", 3, 80);
  odd->skillsBranch = 12;
  // The mage comes first both in the order added and by id ("acc-me" before "acc-odd"), so the row
  // positions used below hold for either ordering.
  BattleScript script({mage, odd}, {Fighter("npc-rat", "Marsh Rat", 101, 90, 90, 0, 0)});
  Start(script);
  Tap(&Must("Canvas/TeamsButton"));
  engine_->Step(1);
  ASSERT_TRUE(Shown("Canvas/TeamInfoWindow"));
  auto rows = Must("Canvas/TeamInfoWindow/FirstTeam").childObjects();
  ASSERT_EQ(rows.size(), 2u);
  auto* first = rows[0]->GetComponent<velmora::PlayerInfo>();
  EXPECT_EQ(first->Class->text, "Fire Mage");
  EXPECT_EQ(first->HealthText->text, "120 / 300");
  EXPECT_EQ(velmora_test::ComponentOf<velmora::PlayerInfo>(*rows[1]).Class->text, "--")
      << "a branch outside the table leaves the text as it was";
  EXPECT_EQ(Must("Canvas/TeamInfoWindow/SecondTeam").childObjects().size(), 1u);
  engine::render::SaveScreenshot(std::filesystem::path(VELMORA_BINARY_DIR) / "battle-teams.png");
}

TEST_F(Battle, TheLocationWindowRegistersForItsMonsterAndPollsItsBoss) {
  Holder();
  Open("World");
  auto hero = Hero();
  PushCharacter(*hero);
  auto& window = Must("Canvas/LocationInfoWindow");
  // The location is set while the window is still hidden, so the id 14 is in place by the time its
  // parts start running.
  velmora_test::ComponentOf<velmora::GlobalLocationInfo>(window)._locationId = 14;
  window.SetActive(true);
  engine_->Step(1);
  Tap(&Must("Canvas/LocationInfoWindow/Registration/BattlRegistrationButton"));
  ASSERT_TRUE(Requested("/battle/createbattlenpc", 1));
  const auto sent = Requests("/battle/createbattlenpc").front().target;
  EXPECT_NE(sent.find("isBoss=False&locationId=14"), std::string::npos) << sent;
  // The boss instance asks at once and then every 2 seconds while shown.
  ASSERT_TRUE(Requested("/battle/getRegistration", 1));
  // Requested may have run any number of frames, so the polls so far are taken as the base. In the
  // next 4.1 s two intervals of 2 s end, which gives at least two more.
  const std::size_t polls = Requests("/battle/getRegistration").size();
  engine_->Advance(4.1);
  EXPECT_TRUE(Requested("/battle/getRegistration", polls + 2)) << "every 2 seconds";
  // Registered: the boss button cancels instead.
  hero->isReqOnBattle = true;
  // The button's action depends on the pushed character. PushCharacter also runs the frame that
  // applies it, so the tap below already finds the hero registered.
  PushCharacter(*hero);
  Tap(&Must("Canvas/LocationInfoWindow/Registration/RegOnBoss"));
  EXPECT_TRUE(Requested("/battle/cancel", 1));
}

// Takes whether the boss is ready and the minutes left. Ready wins over the minutes, and 0 minutes
// also reads as ready. From 60 on, the minutes split into hours and a remainder: 75 is 1 H and 15
// min, 60 is 1 H and 0 min. The trailing space is part of the text. It is a plain test because the
// function is static and needs no engine.
TEST(BattlRegistrationButton, RespawnTexts) {
  using velmora::BattlRegistrationButton;
  EXPECT_EQ(BattlRegistrationButton::RespawnText(true, 75), "Ready");
  EXPECT_EQ(BattlRegistrationButton::RespawnText(false, 59), "59 min ");
  EXPECT_EQ(BattlRegistrationButton::RespawnText(false, 60), "1 H / 0 min ");
  EXPECT_EQ(BattlRegistrationButton::RespawnText(false, 75), "1 H / 15 min ");
  EXPECT_EQ(BattlRegistrationButton::RespawnText(false, 0), "Ready");
}

TEST_F(Battle, TheArenaRegistersShowsItsAnswerAndLeavingCancels) {
  Holder();
  PushCharacter(*Hero());
  engine::PlayerPrefs::SetString("PreviousScene", "Castle");
  Open("Arena");
  auto* arena = engine::GameObject::FindObjectOfType<velmora::ArenaController>();
  ASSERT_NE(arena, nullptr);
  arena->RegOnArena("TWO_TO_TWO");
  // Two frames give a request the chance to leave, so the empty list means the type was refused
  // and not merely still queued.
  engine_->Step(2);
  EXPECT_TRUE(Requests("/battle/arenareg").empty()) << "not a battle type: nothing is sent";
  Tap(&Must("Canvas/OneToOne"));
  ASSERT_TRUE(Requested("/battle/arenareg", 1));
  const auto reg = Requests("/battle/arenareg").front();
  EXPECT_NE(reg.target.find("battleType=ONE_TO_ONE"), std::string::npos);
  // The type travels twice, in the query and as the body, where it is a JSON string and so keeps
  // its quotes.
  EXPECT_EQ(reg.body, "\"ONE_TO_ONE\"");
  // The answer arrives by real I/O but the message is shown by a frame, so frames are run until it
  // appears.
  ASSERT_TRUE(PumpUntil([&] { engine_->Step(1); }, [&] { return Shown("Canvas/SystemMessage"); }));
  EXPECT_EQ(velmora_test::ComponentOf<engine::ui::Text>(Must("Canvas/SystemMessage/Msg")).text,
            "Wait For Opponents...");
  Tap(&Must("Canvas/Leave"));
  EXPECT_TRUE(Requested("/battle/arenacancel", 1));
}

TEST_F(Battle, TheArenaTopIsOrderedByRatingWithTheClassOnASecondLine) {
  Holder();
  PushCharacter(*Hero());
  Open("Arena");
  Tap(&Must("Canvas/TopButton"));
  engine_->Step(2);
  ASSERT_TRUE(Shown("Canvas/ArenaTop"));
  auto* panel = Must("Canvas/ArenaTop/LeagueNOVICE").GetComponent<velmora::ArenaRatingPanel>();
  ASSERT_NE(panel, nullptr);
  // Fills just the fields the table shows: the name, the rating and the branch that gives the
  // class.
  const auto player = [](const char* name, int rating, int branch) {
    auto c = std::make_shared<velmora::VelmoraCharacter>();
    c->name = name;
    c->arenaRating = rating;
    c->skillsBranch = branch;
    return c;
  };
  // The rows are handed to the panel directly, out of order and with a tie. B moves to the top
  // with 1200, while A and C, both at 900, keep the order they were given in.
  panel->Fill(std::vector<Ptr<velmora::VelmoraCharacter>>{player("A", 900, 6), player("B", 1200, 1),
                                                          player("C", 900, 0)});
  engine_->Step(1);
  std::vector<std::string> rows;
  for (auto* row : Must("Canvas/ArenaTop/LeagueNOVICE/Content").childObjects()) {
    auto* r = row->GetComponent<velmora::ArenaRating>();
    ASSERT_NE(r, nullptr);
    rows.push_back(r->Number->text + " " + r->Name->text + " " + r->Rating->text);
  }
  // The leading number is the place after sorting. Branch 1 reads Knight and 6 Fire Mage; branch 0
  // has no class name, yet its line break and tags remain, so the row keeps the same two-line
  // shape.
  EXPECT_EQ(rows,
            (std::vector<std::string>{"1 B <size=23><color=#BEB5B6>\nKnight</color></size> 1200",
                                      "2 A <size=23><color=#BEB5B6>\nFire Mage</color></size> 900",
                                      "3 C <size=23><color=#BEB5B6>\n</color></size> 900"}));
  engine::render::SaveScreenshot(std::filesystem::path(VELMORA_BINARY_DIR) / "arena-top.png");
}

}  // namespace
