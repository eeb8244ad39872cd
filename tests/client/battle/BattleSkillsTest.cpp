// Skill buttons (cooldown, mana, silence, skills per round, hints) and effect icons.
#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "client/battle/BattleSkill.h"
#include "client/battle/Buff.h"
#include "engine/storage/PlayerPrefs.h"

namespace {

using namespace velmora_test;
using velmora::BattleSkill;
using velmora::DamageType;
using velmora::SkillsKind;
using velmora::SkillsType;

// Drives the battle screen through a one-on-one fight and checks which skill presses reach the
// round's choice and how buttons and effect icons follow what is pushed to the client. StartWith
// has to run first: it fills hero_ and script_, which are null until then, and opens the battle.
// Tests then alter those same objects and send them with PushCharacter, Push or RoundWithEffects.
// Presses go straight into the buttons' UseSkill, and the outcome is read back from the screen
// through Picked, Hints and Icons.
class Skills : public Battle {
 protected:
  // A hero with the given skills (all active, in this order) and mana.
  void StartWith(std::vector<velmora::Ptr<velmora::Skill>> skills, int mp = 100) {
    hero_ = Hero();
    hero_->MP = mp;
    hero_->CharactersSkill = skills;
    // The script outlives this call because later rounds are built by changing its battle and
    // pushing it again.
    script_ = std::make_unique<BattleScript>(OneOnOne());
    Start(*script_, hero_);
  }
  // Returns null after recording a failure, so callers that dereference the result directly must
  // pass a name given to StartWith. Buttons that hold no skill are skipped.
  BattleSkill* Button(const std::string& name) {
    for (BattleSkill* b : Screen().SkillButtons())
      if (b->Skill && b->Skill->name == name) return b;
    ADD_FAILURE() << "no button for " << name;
    return nullptr;
  }
  void Press(const std::string& name) {
    if (BattleSkill* b = Button(name)) b->UseSkill();
  }
  // Lists names in the order of the screen's usedSkillList; each entry needs a name, since it is
  // dereferenced unchecked.
  std::vector<std::string> Picked() {
    std::vector<std::string> out;
    for (const auto& s : Screen().usedSkillList) out.push_back(*s->name);
    return out;
  }
  // The hint texts floating over the player's log now.
  std::vector<std::string> Hints() {
    std::vector<std::string> out;
    // Hints already being destroyed can still be listed as children, so they are left out;
    // otherwise an expired hint would be counted beside a new one.
    for (auto* o : Must("Canvas/PlayerLogObj").childObjects())
      if (!o->isDestroying())
        if (auto* t = o->GetComponentInChildren<engine::ui::Text>(true)) out.push_back(t->text);
    return out;
  }
  // A null pointer counts as hidden, and only the object's own active flag is read, not its
  // parents'.
  static bool Visible(engine::Component* c) { return c && c->gameObject().activeSelf(); }
  static bool Visible(engine::GameObject* o) { return o && o->activeSelf(); }
  // An effect on a fighter, as the server lists it in `buffs`.
  static velmora::Ptr<velmora::Skill> Effect(std::int64_t id, SkillsType type, SkillsKind kind,
                                             int duration, int maxDuration) {
    // The effect starts with DamageType::ALL, so a silence meant for one damage type must have
    // damageType set afterwards.
    auto e = SkillOf(id, "effect " + std::to_string(id), 0, DamageType::ALL);
    e->type = type;
    e->kind = kind;
    e->duration = duration;
    e->maxDuration = maxDuration;
    return e;
  }
  // The next round with these effects on the fighters.
  void RoundWithEffects(std::vector<velmora::Ptr<velmora::Skill>> mine,
                        std::vector<velmora::Ptr<velmora::Skill>> theirs) {
    // Resolves a round with no hits, then replaces the whole buffs record. Effects therefore never
    // add up between calls: one that is not passed again is gone, and two empty lists clear both
    // fighters.
    script_->Resolve(kMe, "npc-rat", {});
    script_->battle.buffs.emplace();
    script_->battle.buffs->Set(kMe, mine);
    script_->battle.buffs->Set("npc-rat", theirs);
    Push(script_->battle);
  }
  // Takes a row's name under Canvas and returns its live icons in child order; children without a
  // Buff component are ignored.
  std::vector<velmora::Buff*> Icons(const std::string& row) {
    std::vector<velmora::Buff*> out;
    for (auto* o : Must("Canvas/" + row).childObjects())
      if (!o->isDestroying())
        if (auto* b = o->GetComponent<velmora::Buff>()) out.push_back(b);
    return out;
  }

  velmora::Ptr<velmora::VelmoraCharacter> hero_;
  std::unique_ptr<BattleScript> script_;
};

TEST_F(Skills, AtMostTwoSkillsARoundAndTheThirdPressShowsTheHint) {
  StartWith({SkillOf(1, "Cleave", 10, DamageType::PHYSICAL),
             SkillOf(2, "Ember", 10, DamageType::MAGIC), SkillOf(3, "Ward", 10, DamageType::ALL)});
  // Mana cannot be what stops the third press: three skills at 10 need 30 of the hero's 100 MP, so
  // only the limit per round is left.
  Press("Cleave");
  Press("Ember");
  EXPECT_TRUE(Hints().empty());
  Press("Ward");
  EXPECT_EQ(Picked(), (std::vector<std::string>{"Cleave", "Ember"}));
  EXPECT_EQ(Hints(), std::vector<std::string>{"Only 2 skills per round."});
  // The count stays at 2 after the refused press, so only accepted picks raise it.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("SkillsCount"), 2);
  // A picked skill shows its full cooldown; the round choice carries both skills.
  EXPECT_EQ(Button("Cleave")->CdText->text, "3");
  EXPECT_FLOAT_EQ(Button("Cleave")->CdImage->fillAmount, 1.f);
  Screen().ReadyToBattle();
  ASSERT_TRUE(Requested("/battle/ready", 1));
  auto doc = LastChoice();
  // The choice is keyed by fighter, and its array keeps the order of the presses: Cleave (1), then
  // Ember (2).
  const auto& used = At(doc, {"roundUseSkills", kMe});
  ASSERT_TRUE(used.IsArray());
  ASSERT_EQ(used.Size(), 2u);
  EXPECT_EQ(Int(At(used, {"0", "id"})), 1);
  EXPECT_EQ(Int(At(used, {"1", "id"})), 2);
}

TEST_F(Skills, APressIsRefusedByCooldownManaAClosedRoundOrAnEarlierPick) {
  auto cooling = SkillOf(4, "Bash", 10, DamageType::PHYSICAL);
  // Set before StartWith so that the button is already cooling when the battle opens; 2 rounds
  // left of 3 gives the 2/3 fill checked below.
  cooling->cooldown = 2;
  StartWith({SkillOf(1, "Lance", 30, DamageType::MAGIC), SkillOf(2, "Bolt", 30, DamageType::MAGIC),
             cooling},
            50);
  // The cooling skill shows the rounds left as a partly filled overlay.
  EXPECT_TRUE(Visible(Button("Bash")->CdImage.get()));
  EXPECT_EQ(Button("Bash")->CdText->text, "2");
  EXPECT_NEAR(Button("Bash")->CdImage->fillAmount, 2.f / 3.f, 1e-5);
  EXPECT_FALSE(Visible(Button("Lance")->CdImage.get()));
  Press("Bash");
  EXPECT_TRUE(Picked().empty());
  // 50 MP: the first 30 passes, the second would leave -10.
  Press("Lance");
  Press("Lance");
  EXPECT_EQ(Picked(), std::vector<std::string>{"Lance"}) << "picked once";
  Press("Bolt");
  EXPECT_EQ(Picked(), std::vector<std::string>{"Lance"});
  EXPECT_EQ(Hints(), std::vector<std::string>{"Not enough mana."});
  // A hint asked for within the second is dropped; after it one shows again.
  Press("Bolt");
  EXPECT_EQ(Hints().size(), 1u);
  // The first hint must also have left by now, or the list checked next would hold two entries.
  engine_->Advance(1.6);
  Press("Bolt");
  EXPECT_EQ(Hints(), std::vector<std::string>{"Not enough mana."});
  // Once the round is closed (ready pressed) nothing more is picked.
  hero_->MP = 100;
  // With 100 MP, Bolt would be affordable even after Lance (100 - 30 - 30 = 40), so the refusal
  // below can only come from the closed round.
  PushCharacter(*hero_);
  Screen().ReadyToBattle();
  Press("Bolt");
  EXPECT_EQ(Picked(), std::vector<std::string>{"Lance"});
}

TEST_F(Skills, ASilenceLocksTheSkillsOfItsDamageTypeUntilTheEffectsAreGone) {
  StartWith({SkillOf(1, "Cleave", 10, DamageType::PHYSICAL),
             SkillOf(2, "Stab", 10, DamageType::PHYSICAL),
             SkillOf(3, "Ember", 10, DamageType::MAGIC), SkillOf(4, "Ward", 10, DamageType::ALL)});
  auto silence = Effect(90, SkillsType::DEBUFF, SkillsKind::SILENCE, 2, 3);
  silence->damageType = DamageType::PHYSICAL;
  RoundWithEffects({silence}, {});
  // True needs both the flag and the visible overlay, so a false result says only that at least
  // one of them is off. The button is looked up afresh on each call.
  auto locked = [&](const char* n) {
    return Button(n)->IsLocked && Visible(Button(n)->Silence.get());
  };
  EXPECT_TRUE(locked("Cleave"));
  EXPECT_TRUE(locked("Stab"));
  EXPECT_FALSE(locked("Ember"));
  EXPECT_FALSE(locked("Ward"));
  // Waits for the ready button before pressing, because a press outside an open round is refused
  // whatever the lock says.
  ASSERT_TRUE(
      PumpUntil([&] { engine_->Step(1); }, [&] { return Shown("Canvas/SkillPanel/ReadyButton"); }));
  Press("Cleave");
  Press("Ember");
  // Both skills fit the mana and the two picks allowed, so the silence alone keeps Cleave out.
  EXPECT_EQ(Picked(), std::vector<std::string>{"Ember"});
  // A magic silence moves the lock; an empty list frees every button.
  auto hush = Effect(91, SkillsType::DEBUFF, SkillsKind::SILENCE, 2, 3);
  hush->damageType = DamageType::MAGIC;
  RoundWithEffects({hush}, {});
  EXPECT_FALSE(locked("Cleave"));
  EXPECT_TRUE(locked("Ember"));
  RoundWithEffects({}, {});
  for (const char* n : {"Cleave", "Stab", "Ember", "Ward"}) EXPECT_FALSE(locked(n)) << n;
}

TEST_F(Skills, EffectIconsShowDurationStacksShieldAndTheDebuffFrameAndLeaveWithTheEffect) {
  StartWith({SkillOf(1, "Cleave", 10, DamageType::PHYSICAL)});
  auto shield = Effect(70, SkillsType::BUFF, SkillsKind::SHIELD, 2, 3);
  shield->power = 120;
  shield->stack = 3;
  auto stun = Effect(71, SkillsType::CONTROL, SkillsKind::STUN, 1, 1);
  auto poison = Effect(72, SkillsType::DEBUFF, SkillsKind::DAMAGE, 1, 4);
  RoundWithEffects({shield, stun}, {poison});
  auto mine = Icons("BuffContent");
  ASSERT_EQ(mine.size(), 1u) << "controls get no icon";
  // This reference is kept into the next round, where its address shows whether the icon was
  // reused or rebuilt.
  velmora::Buff& s = *mine[0];
  EXPECT_TRUE(Visible(s.ShieldSize.get()));
  EXPECT_EQ(s.ShieldSize->GetComponentInChildren<engine::ui::Text>(true)->text, "120");
  EXPECT_TRUE(Visible(s.StackObj.get()));
  EXPECT_EQ(s.StackObj->GetComponentInChildren<engine::ui::Text>(true)->text, "3");
  EXPECT_EQ(s.CdText->text, "2");
  EXPECT_NEAR(s.CdImage->fillAmount, 2.f / 3.f, 1e-5);
  EXPECT_FALSE(Visible(s.FrameList.at(1).get()));
  auto theirs = Icons("EnemyBuffContent");
  ASSERT_EQ(theirs.size(), 1u);
  EXPECT_TRUE(Visible(theirs[0]->FrameList.at(1).get())) << "a debuff shows the second frame";
  // The poison is neither a shield nor given a stack, so both of those parts stay hidden.
  EXPECT_FALSE(Visible(theirs[0]->ShieldSize.get()));
  EXPECT_FALSE(Visible(theirs[0]->StackObj.get()));

  // Next round the shield wore down and the poison is gone: one icon refreshed, one removed.
  shield->duration = 1;
  // The same effect object, still with id 70, is changed and sent again; the stun and the poison
  // are simply not listed.
  shield->power = 40;
  RoundWithEffects({shield}, {});
  engine_->Step(1);
  ASSERT_EQ(Icons("BuffContent").size(), 1u);
  EXPECT_EQ(Icons("BuffContent")[0], &s) << "the same icon, refreshed";
  EXPECT_EQ(s.CdText->text, "1");
  EXPECT_EQ(s.ShieldSize->GetComponentInChildren<engine::ui::Text>(true)->text, "40");
  EXPECT_TRUE(Icons("EnemyBuffContent").empty());
}

TEST_F(Skills, AfterEachRoundTheCooldownsAreTheServersAndTheCountStartsOver) {
  StartWith(
      {SkillOf(1, "Cleave", 10, DamageType::PHYSICAL), SkillOf(2, "Ember", 10, DamageType::MAGIC)});
  Press("Cleave");
  Press("Ember");
  Screen().ReadyToBattle();
  // The server applies the skills, pushes the hero with their cooldowns, then the round.
  (*hero_->CharactersSkill)[0]->cooldown = 2;
  (*hero_->CharactersSkill)[1]->cooldown = 0;
  // The hero goes out before the round, so the new cooldowns are already known when the round
  // result arrives.
  PushCharacter(*hero_);
  script_->Resolve(kMe, "npc-rat", {{velmora::PartOfBody::BELT, 12}});
  Push(script_->battle);
  ASSERT_TRUE(Requested("/battle/animationReady", 1));
  // Without this reset the two earlier picks would still fill the limit, and the press on Ember at
  // the end would be refused.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("SkillsCount"), 0);
  EXPECT_TRUE(Picked().empty());
  // A pick shows the full 3, so reading 2 here proves that the pushed value replaced the one set
  // by the press.
  EXPECT_EQ(Button("Cleave")->CdText->text, "2");
  // The mark of an earlier pick is cleared even for a skill that is still cooling; from here on
  // its cooldown is what holds it back.
  EXPECT_FALSE(Button("Cleave")->IsAlreadyUsed);
  EXPECT_FALSE(Visible(Button("Ember")->CdImage.get()));
  EXPECT_FALSE(Button("Ember")->IsAlreadyUsed);
  Press("Ember");
  EXPECT_EQ(Picked(), std::vector<std::string>{"Ember"}) << "usable again in the new round";
}

}  // namespace
