// The battle rules as tables of cases: part limits by the weapons worn, strike outcomes, skills
// and their effects, cooldowns, mana, shields, silence, dispel, stun, levels and determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "protocol/Json.h"
#include "realm/game/BattleEngine.h"
#include "realm/game/BattleSetup.h"
#include "realm/game/Content.h"
#include "realm/game/SkillBook.h"

namespace realm::game {
namespace {

using velmora::ItemType;
using velmora::KindType;
using velmora::PartOfBody;
using velmora::ResultType;
using P = PartOfBody;

// The seed content, every skill made certain to succeed so one round shows its effect.
const Content& Sure() {
  // The content is loaded and altered once, on the first call, and then shared unchanged by the
  // tests through a const reference.
  static const Content c = [] {
    Content content = LoadContent(VELMORA_REALM_DATA_DIR);
    for (auto& b : content.branches)
      for (auto& s : b.skills) s.chance = 100;
    return content;
  }();
  return c;
}
// The catalog lives until the program ends because effects keep pointers to its templates: the
// dispel cases put the results of Find straight into a fighter's effects.
const SkillCatalog& Catalog() {
  static const SkillCatalog c(Sure());
  return c;
}

// Makes an item marked as equipped but puts it nowhere: the caller must also place it in a slot of
// equipmentCharacter.
velmora::Ptr<velmora::Item> Worn(ItemType type, KindType kind, double armor = 0) {
  auto it = std::make_shared<velmora::Item>();
  it->itemType = type;
  it->kind = kind;
  it->armor = armor;
  it->equipped = true;
  return it;
}

// A hero record: 300 health and mana, attack 20, magic attack 20, a sword unless told otherwise,
// the given skills ready.
velmora::VelmoraCharacter Record(const std::string& id, std::vector<std::int64_t> skills = {}) {
  // The even numbers let the tests work out results by hand, such as a heal of 22 + 0.3 x 20 = 28.
  // Armor 0 means that any reduction must come from what a test adds.
  velmora::VelmoraCharacter c;
  c.accountId = id;
  c.lvl = 1;
  c.maxHP = c.HP = 300;
  c.maxMP = c.MP = 300;
  c.Wisdom = 0;
  c.Attack = 20;
  c.Mattack = 20;
  c.Armor = 0;
  c.equipmentCharacter = std::make_shared<velmora::EquipmentCharacter>();
  c.equipmentCharacter->right_hand_item = Worn(ItemType::RIGHT_HAND, KindType::SWORD);
  std::vector<velmora::Ptr<velmora::Skill>> list;
  // An id missing from the catalog is left out without an error, so a mistyped skill shows only
  // later, when the choice to cast it is refused.
  for (const auto id : skills)
    if (const SkillTemplate* t = Catalog().Find(id)) list.push_back(MakeSkill(*t, 1, 0));
  c.CharactersSkill = list;
  return c;
}

// This fighter's strikes and counterattacks carry no force and its skills never strike
// critically, so only skills change health, by the numbers their results give.
void Untouchable(Fighter& f) {
  // The chances go to -100 and not to 0, which leaves room below zero for bonuses added to the
  // base value.
  f.base.attack = 0;
  f.base.critical = -100;
  f.base.mcritical = -100;
}

// In the returned state fighters[0] is a and fighters[1] is b, an order the tests index by. The
// fighters are altered before they are moved into StartBattle; the local vectors must not be used
// after that.
BattleState Duel(velmora::VelmoraCharacter a, velmora::VelmoraCharacter b, bool untouchable,
                 std::uint64_t seed = 7) {
  std::vector<Fighter> first{MakeFighter(Catalog(), a, 1, false)};
  std::vector<Fighter> second{MakeFighter(Catalog(), b, 2, false)};
  if (untouchable) {
    Untouchable(first[0]);
    Untouchable(second[0]);
  }
  return StartBattle("b1", seed, velmora::BattleType::ONE_TO_ONE, 0, std::move(first),
                     std::move(second));
}

// No block and no target are set, so the fighter's chest stays unguarded and the skill goes where
// the rules send it. A test that aims at somebody sets target on the returned choice.
Choice Cast(std::vector<std::int64_t> skills) {
  Choice c;
  c.hits = {P::CHEST};
  c.skills = std::move(skills);
  return c;
}

// Results are nested by actor, then by target, then by the order of the skills. A gap at any level
// gives null, which the tests assert against. The pointer is borrowed from s.lastResults, so it
// should be read before another round is resolved.
const velmora::SkillResult* SkillResultOf(const BattleState& s, const std::string& actor,
                                          const std::string& target, std::size_t n = 0) {
  if (!s.lastResults) return nullptr;
  const auto* r = s.lastResults->Find(actor);
  if (r == nullptr || !*r || !(*r)->skillsResults) return nullptr;
  const auto* list = (*r)->skillsResults->Find(target);
  if (list == nullptr || !*list || (*list)->size() <= n) return nullptr;
  return (**list)[n].get();
}

// Points into f.effects, so a change to that vector may leave the pointer dangling. The tests look
// the effect up again after each round.
const Effect* EffectOf(const Fighter& f, std::int64_t skill) {
  for (const auto& e : f.effects)
    if (e.skill->id == skill) return &e;
  return nullptr;
}

// ---- part limits ----

struct LimitCase {
  // The two verdicts are separate: a choice may have a good block and too many hits, so a row says
  // for each list whether it must pass.
  const char* name;
  std::vector<velmora::Ptr<velmora::Item>> hands;  // right, left, two-handed (null: none)
  std::vector<PartOfBody> block, hits;
  bool blockOk, hitsOk;
};

// One block and one hit are the rule. A shield allows two blocks on different neighbouring parts,
// and the parts form a ring, so LEGS and HEAD are neighbours. A second weapon allows two hits,
// even on the same part. A two-handed weapon or bare hands leave one hit.
TEST(BattlePartLimits, FollowTheWeaponsWorn) {
  const auto sword = Worn(ItemType::RIGHT_HAND, KindType::SWORD);
  const auto shield = Worn(ItemType::LEFT_HAND, KindType::SHIELD);
  const auto dagger = Worn(ItemType::LEFT_HAND, KindType::KNIFE);
  const auto staff = Worn(ItemType::TWO_HAND, KindType::STAFF);
  const std::vector<LimitCase> cases = {
      {"one weapon, one part each", {sword, nullptr, nullptr}, {P::HEAD}, {P::LEGS}, true, true},
      {"nothing chosen", {sword, nullptr, nullptr}, {}, {}, true, true},
      {"one weapon, two blocks", {sword, nullptr, nullptr}, {P::HEAD, P::NECK}, {}, false, true},
      {"one weapon, two hits", {sword, nullptr, nullptr}, {}, {P::HEAD, P::NECK}, true, false},
      {"shield, neighbours", {sword, shield, nullptr}, {P::HEAD, P::NECK}, {P::HEAD}, true, true},
      {"shield, wrapping neighbours", {sword, shield, nullptr}, {P::LEGS, P::HEAD}, {}, true, true},
      {"shield, apart", {sword, shield, nullptr}, {P::HEAD, P::CHEST}, {}, false, true},
      {"shield, same part twice", {sword, shield, nullptr}, {P::BELT, P::BELT}, {}, false, true},
      {"shield, three parts",
       {sword, shield, nullptr},
       {P::HEAD, P::NECK, P::CHEST},
       {},
       false,
       true},
      {"shield, still one hit", {sword, shield, nullptr}, {}, {P::HEAD, P::NECK}, true, false},
      {"two weapons, two hits",
       {sword, dagger, nullptr},
       {P::CHEST},
       {P::HEAD, P::LEGS},
       true,
       true},
      {"two weapons, the same part twice",
       {sword, dagger, nullptr},
       {},
       {P::HEAD, P::HEAD},
       true,
       true},
      {"two weapons, three hits",
       {sword, dagger, nullptr},
       {},
       {P::HEAD, P::NECK, P::BELT},
       true,
       false},
      {"two weapons, two blocks", {sword, dagger, nullptr}, {P::HEAD, P::NECK}, {}, false, true},
      {"two-handed, one hit", {nullptr, nullptr, staff}, {}, {P::HEAD}, true, true},
      {"two-handed, two hits", {nullptr, nullptr, staff}, {}, {P::HEAD, P::CHEST}, true, false},
      {"bare hands, one hit", {nullptr, nullptr, nullptr}, {}, {P::NECK}, true, true},
  };
  for (const auto& c : cases) {
    auto record = Record("a");
    // The entries are read by index, so each row must give three, with null for an empty slot. A
    // null here also takes away the sword that Record puts in the right hand.
    record.equipmentCharacter->right_hand_item = c.hands[0];
    record.equipmentCharacter->left_hand_item = c.hands[1];
    record.equipmentCharacter->two_hand = c.hands[2];
    // The fighter is made after the slots are filled, because MakeFighter gets its weapons from
    // the record.
    const Fighter f = MakeFighter(Catalog(), record, 1, false);
    // Both checks return an error or nothing, so an empty result means that the choice is allowed.
    EXPECT_EQ(!CheckBlock(f, c.block).has_value(), c.blockOk) << c.name;
    EXPECT_EQ(!CheckHits(f, c.hits).has_value(), c.hitsOk) << c.name;
  }
}

// ---- strikes ----

struct StrikeCase {
  // The tune member is a plain function pointer, so its lambdas cannot capture. It runs on the
  // fighters already inside the battle state, not on the records they came from.
  const char* name;
  void (*tune)(Fighter& attacker, Fighter& defender);
  bool blocked;
  std::set<ResultType> possible;
  ResultType expected;
  double share;  // of the strikes that end as `expected`, within 0.08
};

// Each case pushes one chance to its cap with 100 and shuts out competing outcomes with -100 or by
// taking the weapon away, so the share measured belongs to that one rule.
TEST(BattleStrikes, EndAsTheFightersStatsDecide) {
  using R = ResultType;
  const std::vector<StrikeCase> cases = {
      {"evasion at its cap of 45 %, no counter",
       [](Fighter& a, Fighter& d) {
         // Evasion 100 against accuracy 0 asks for more than the cap allows. Without a weapon the
         // defender cannot parry, so a strike that is not evaded lands as damage.
         d.base.evasion = 100;
         a.base.accuracy = 0;
         d.base.counterattack = -100;
         d.hasWeapon = false;
         a.base.critical = -100;
       },
       false,
       {R::EVASION, R::DAMAGE},
       R::EVASION,
       0.45},
      {"evasion with counterattacks at their cap of 60 %",
       [](Fighter& a, Fighter& d) {
         // A counterattack grows out of an evasion, so its share is the product 0.45 x 0.60 =
         // 0.27. The other 0.18 remain plain evasions.
         d.base.evasion = 100;
         a.base.accuracy = 0;
         d.base.counterattack = 100;
         d.hasWeapon = false;
         a.base.critical = -100;
       },
       false,
       {R::EVASION, R::COUNTERATTACK, R::DAMAGE},
       R::COUNTERATTACK,
       0.27},
      {"a guarded part without criticals is always blocked",
       [](Fighter& a, Fighter& d) {
         // Evasion has to go because it could take the place of the block, and criticals because a
         // critical breaks through one.
         d.base.evasion = -100;
         a.base.critical = -100;
       },
       true,
       {R::BLOCK},
       R::BLOCK,
       1.0},
      {"parry at its cap of 35 % with a weapon",
       [](Fighter& a, Fighter& d) {
         // The defender keeps the sword from Record, which is what makes a parry possible; the
         // next case takes it away and leaves the parry value at 100.
         d.base.evasion = -100;
         d.base.parry = 100;
         d.base.counterattack = -100;
         a.base.critical = -100;
       },
       false,
       {R::PARRY, R::DAMAGE},
       R::PARRY,
       0.35},
      {"no parry without a weapon",
       [](Fighter& a, Fighter& d) {
         d.base.evasion = -100;
         d.base.parry = 100;
         d.hasWeapon = false;
         a.base.critical = -100;
       },
       false,
       {R::DAMAGE},
       R::DAMAGE,
       1.0},
      {"criticals at their cap of 50 %",
       [](Fighter& a, Fighter& d) {
         // A base chance of 100 does not make every strike critical: the cap leaves half of them
         // plain.
         d.base.evasion = -100;
         d.hasWeapon = false;
         a.base.critical = 100;
       },
       false,
       {R::CRITICAL, R::DAMAGE},
       R::CRITICAL,
       0.5},
  };
  // For a share of one half the standard deviation over 600 strikes is about 0.02, so the
  // tolerance of 0.08 is some four times as wide. The seeds are the same in every run, and so are
  // the counts.
  constexpr int kStrikes = 600;
  for (const auto& c : cases) {
    int hits = 0;
    for (std::uint64_t seed = 1; seed <= kStrikes; ++seed) {
      // Each strike gets a new duel, so health starts at 300 and damageDealt at 0; the sums below
      // rely on both.
      BattleState s = Duel(Record("a"), Record("d"), false);
      Fighter& a = s.fighters[0];
      Fighter& d = s.fighters[1];
      c.tune(a, d);
      // The strike rolls from a generator of its own. The seed of the duel stays at its default,
      // so only this one varies the outcome.
      BattleRandom random(seed);
      const auto r = Strike(a, d, P::CHEST, c.blocked, s, random);
      // A single outcome outside the allowed set stops the test, and the message gives the seed
      // that repeats it.
      ASSERT_TRUE(c.possible.contains(r.resultType))
          << c.name << ": " << velmora::EnumName(r.resultType) << " at seed " << seed;
      EXPECT_EQ(r.partOfBody, P::CHEST);
      if (r.resultType == c.expected) ++hits;
      // Checks who pays for each outcome. A hit costs the defender, a counterattack costs the
      // attacker and counts as the defender's damage, and the remaining outcomes cost neither of
      // them anything.
      switch (r.resultType) {
        case R::DAMAGE:
        case R::CRITICAL:
          EXPECT_GT(r.damage, 0);
          EXPECT_EQ(d.hp, 300 - r.damage);
          EXPECT_EQ(a.damageDealt, r.damage);
          break;
        case R::COUNTERATTACK:
          EXPECT_GT(r.damage, 0);
          EXPECT_EQ(a.hp, 300 - r.damage) << "the attacker takes the counterattack";
          EXPECT_EQ(d.hp, 300);
          EXPECT_EQ(d.damageDealt, r.damage);
          break;
        default:
          EXPECT_EQ(r.damage, 0) << c.name;
          EXPECT_EQ(d.hp, 300);
          EXPECT_EQ(a.hp, 300);
      }
    }
    EXPECT_NEAR(static_cast<double>(hits) / kStrikes, c.share, 0.08) << c.name;
  }
}

TEST(BattleStrikes, CriticalsHitHarderAndBreakABlockAtHalfForce) {
  double plain = 0, critical = 0, broken = 0;
  int plainN = 0, criticalN = 0, brokenN = 0, blocks = 0;
  for (std::uint64_t seed = 1; seed <= 2000; ++seed) {
    BattleState s = Duel(Record("a"), Record("d"), false);
    Fighter& a = s.fighters[0];
    Fighter& d = s.fighters[1];
    d.base.evasion = -100;
    d.hasWeapon = false;
    a.base.critical = 100;  // half of all strikes
    BattleRandom random(seed);
    // Even seeds strike a guarded part and odd ones an open part, 1000 of each. With criticals at
    // their cap of one half, about 500 strikes fall into each of the four groups, well over the
    // 300 required below.
    const bool guarded = seed % 2 == 0;
    const auto r = Strike(a, d, P::HEAD, guarded, s, random);
    if (guarded && r.resultType == ResultType::BLOCK) ++blocks;
    // The comma keeps the sum and the count together under one if, so they cannot drift apart.
    if (guarded && r.resultType == ResultType::CRITICAL) broken += r.damage, ++brokenN;
    if (!guarded && r.resultType == ResultType::CRITICAL) critical += r.damage, ++criticalN;
    if (!guarded && r.resultType == ResultType::DAMAGE) plain += r.damage, ++plainN;
  }
  ASSERT_GT(plainN, 300);
  ASSERT_GT(criticalN, 300);
  ASSERT_GT(brokenN, 300);
  ASSERT_GT(blocks, 300);
  // Averages are compared because each single strike is rolled. A critical must exceed 1.4 plain
  // hits, and one through a block must lie between 0.4 and 0.6 of an open critical.
  EXPECT_GT(critical / criticalN, 1.4 * plain / plainN);
  EXPECT_NEAR(broken / brokenN, 0.5 * critical / criticalN, 0.1 * critical / criticalN);
}

TEST(BattleStrikes, ArmourWornOnThePartTakesItsShare) {
  auto defender = Record("d");
  // The 40 stands both on the helmet and in the hero's total, yet only the strike at the head may
  // feel it. The legs wear nothing and serve as the measure of an unreduced strike.
  defender.equipmentCharacter->head_item = Worn(ItemType::HELMET, KindType::HEAVY, 40);
  defender.Armor = 40;
  double head = 0, legs = 0;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    // Both parts are struck with the same seed, so the rolls are alike and the ratio of the sums
    // shows the armour alone.
    for (const auto part : {P::HEAD, P::LEGS}) {
      BattleState s = Duel(Record("a"), defender, false);
      s.fighters[1].base.evasion = -100;
      s.fighters[1].hasWeapon = false;
      s.fighters[0].base.critical = -100;
      BattleRandom random(seed);
      const auto r = Strike(s.fighters[0], s.fighters[1], part, false, s, random);
      (part == P::HEAD ? head : legs) += r.damage;
    }
  }
  // 40 armour on the head halves what reaches it (40 / (40 + 40)).
  EXPECT_NEAR(head / legs, 0.5, 0.05);
}

// ---- skills ----

struct SkillCase {
  // The before function changes the state after the fighters have been built, and check sees it
  // after one whole round, with the mana that comes back and the bites of effects already counted.
  const char* name;
  std::int64_t skill;
  // Prepares the duel (caster first, target second) before the round.
  void (*before)(BattleState& s);
  // Checks the round's outcome.
  void (*check)(const BattleState& s, const velmora::SkillResult& r);
  bool onSelf;  // the result is keyed by the caster itself
};

// The caster knows only the skill under test. The target knows 201, 601 and 603, so the silence
// cases can ask which of its choices are still open. Both are Untouchable, which leaves any change
// of health to the skill.
TEST(BattleSkills, EveryKindDoesWhatItsResultSays) {
  const std::vector<SkillCase> cases = {
      {"damage", 601, [](BattleState&) {},
       [](const BattleState& s, const velmora::SkillResult& r) {
         EXPECT_TRUE(r.success);
         EXPECT_GT(r.damage, 0);
         EXPECT_EQ(s.fighters[1].hp, 300 - r.damage);
         EXPECT_EQ(r.charactersSkill->id, 601);
       },
       false},
      {"lifesteal heals half the damage", 701, [](BattleState& s) { s.fighters[0].hp = 100; },
       [](const BattleState& s, const velmora::SkillResult& r) {
         // The caster starts at 100 of 300 health, far enough below the maximum that the heal is
         // not cut short.
         EXPECT_GT(r.damage, 0);
         EXPECT_EQ(r.heal, r.damage / 2);
         EXPECT_EQ(s.fighters[0].hp, 100 + r.heal);
       },
       false},
      {"manasteal moves mana", 705, [](BattleState& s) { s.fighters[0].mp = 100; },
       [](const BattleState& s, const velmora::SkillResult& r) {
         // The caster pays 6, gains the 12 it stole and gets 2 back, so 100 becomes 108; the
         // target goes from 300 to 290. Both fields of the result hold the mana moved, not health.
         EXPECT_EQ(r.damage, 12);
         EXPECT_EQ(r.heal, 12);
         EXPECT_EQ(s.fighters[1].mp, 300 - 12 + 2);  // two come back each round
         EXPECT_EQ(s.fighters[0].mp, 100 - 6 + 12 + 2);
       },
       false},
      {"mana burn", 702, [](BattleState&) {},
       [](const BattleState& s, const velmora::SkillResult& r) {
         // For this skill damage counts mana: the target drops from 300 to 282 after the 2 that
         // come back.
         EXPECT_EQ(r.damage, 20);
         EXPECT_EQ(s.fighters[1].mp, 300 - 20 + 2);
       },
       false},
      {"heal on the wounded caster", 804, [](BattleState& s) { s.fighters[0].hp = 100; },
       [](const BattleState& s, const velmora::SkillResult& r) {
         EXPECT_EQ(r.damage, 22 + 6);  // power and 0.3 of magic attack 20
         // The result of a heal gives the same amount in damage and heal, here 28, which takes the
         // caster from 100 to 128.
         EXPECT_EQ(r.heal, r.damage);
         EXPECT_EQ(s.fighters[0].hp, 100 + r.damage);
       },
       true},
      {"mana restore", 604, [](BattleState& s) { s.fighters[0].mp = 50; },
       [](const BattleState& s, const velmora::SkillResult& r) {
         // The amount restored is reported as damage. The caster ends at 50 + 15 + 2 = 67.
         EXPECT_EQ(r.damage, 15);
         EXPECT_EQ(s.fighters[0].mp, 50 + 15 + 2);
       },
       true},
      {"shield", 603, [](BattleState&) {},
       [](const BattleState& s, const velmora::SkillResult& r) {
         EXPECT_TRUE(r.success);
         const Effect* e = EffectOf(s.fighters[0], 603);
         ASSERT_NE(e, nullptr);
         // An effect's power is what the shield can still absorb. No blow with force came in this
         // round, so the 40 are whole.
         EXPECT_EQ(e->power, 40);
         EXPECT_EQ(e->duration, 3) << "a new effect shows its whole duration";
       },
       true},
      {"physical silence", 502, [](BattleState&) {},
       [](const BattleState& s, const velmora::SkillResult& r) {
         EXPECT_EQ(r.charactersSkill->duration, 2) << "cast this round: its whole duration";
         EXPECT_EQ(r.charactersSkill->maxDuration, 2);
         const Fighter& t = s.fighters[1];
         ASSERT_NE(EffectOf(t, 502), nullptr);
         // The target is asked after the round, so this tests what the silence does to its next
         // choice: the physical skill is refused while the other two pass.
         const auto physical = CheckChoice(s, t, Cast({201}));
         ASSERT_TRUE(physical);
         EXPECT_EQ(physical->code, "silenced");
         EXPECT_FALSE(CheckChoice(s, t, Cast({601}))) << "magic skills stay free";
         EXPECT_FALSE(CheckChoice(s, t, Cast({603}))) << "skills of both kinds stay free";
       },
       false},
      {"magic silence", 704, [](BattleState&) {},
       [](const BattleState& s, const velmora::SkillResult&) {
         const Fighter& t = s.fighters[1];
         // The mirror of the physical silence: here 601 is refused and 201 stays free.
         ASSERT_TRUE(CheckChoice(s, t, Cast({601})));
         EXPECT_FALSE(CheckChoice(s, t, Cast({201})));
       },
       false},
      {"dispel on an enemy takes its newest buff", 805,
       [](BattleState& s) {
         // The order in the vector is the age of the effects. The debuff is pushed last on
         // purpose, so a dispel that simply took the last element would remove 303 and not the
         // buff 101.
         s.fighters[1].effects.push_back({Catalog().Find(302), "d", 2, 1, 10, 0});
         s.fighters[1].effects.push_back({Catalog().Find(101), "d", 2, 1, 8, 0});
         s.fighters[1].effects.push_back({Catalog().Find(303), "a", 2, 1, 4, 0});  // a debuff
       },
       [](const BattleState& s, const velmora::SkillResult& r) {
         ASSERT_TRUE(r.depeledSkill);
         EXPECT_EQ(r.depeledSkill->id, 101);
         EXPECT_EQ(EffectOf(s.fighters[1], 101), nullptr);
         EXPECT_NE(EffectOf(s.fighters[1], 302), nullptr);
         EXPECT_NE(EffectOf(s.fighters[1], 303), nullptr);
       },
       false},
      {"dispel on oneself takes the newest debuff", 105,
       [](BattleState& s) {
         // The debuff carries two stacks, the fourth value. One dispel removes both and reports
         // the stack it took, while the newer buff 302 stays.
         s.fighters[0].effects.push_back({Catalog().Find(303), "d", 3, 2, 4, 0});
         s.fighters[0].effects.push_back({Catalog().Find(302), "a", 2, 1, 10, 0});
       },
       [](const BattleState& s, const velmora::SkillResult& r) {
         ASSERT_TRUE(r.depeledSkill);
         EXPECT_EQ(r.depeledSkill->id, 303);
         EXPECT_EQ(r.depeledSkill->stack, 2);
         EXPECT_EQ(EffectOf(s.fighters[0], 303), nullptr);
         EXPECT_NE(EffectOf(s.fighters[0], 302), nullptr);
       },
       true},
      {"dispel with nothing to take", 805, [](BattleState&) {},
       [](const BattleState&, const velmora::SkillResult& r) {
         // Finding nothing to remove is not a failure: the cast succeeds and only the removed
         // skill is absent.
         EXPECT_TRUE(r.success);
         EXPECT_FALSE(r.depeledSkill);
       },
       false},
      {"stat debuff", 504, [](BattleState&) {},
       [](const BattleState& s, const velmora::SkillResult&) {
         EXPECT_DOUBLE_EQ(ArmourAt(s.fighters[1], P::HEAD), 0.0) << "armour never below 0";
         // The fighter's total may go below zero, 0 - 6 = -6; the limit at 0 is applied where the
         // armour of a part is asked for.
         EXPECT_DOUBLE_EQ(Effective(s.fighters[1]).armor, -6.0);
       },
       false},
      {"poison bites at the end of the round", 304, [](BattleState&) {},
       [](const BattleState& s, const velmora::SkillResult&) {
         // The poison already bites in the round it was cast, and its 4 points are credited to the
         // caster.
         EXPECT_EQ(s.fighters[1].hp, 300 - 4);
         EXPECT_EQ(s.fighters[0].damageDealt, 4);
       },
       false},
  };
  for (const auto& c : cases) {
    BattleState s = Duel(Record("a", {c.skill}), Record("d", {201, 601, 603}), true);
    c.before(s);
    // The choice is tested before the round, so a failure further down concerns the effect of the
    // skill and not its permission.
    ASSERT_FALSE(CheckChoice(s, s.fighters[0], Cast({c.skill}))) << c.name;
    ResolveRound(s, {{"a", Cast({c.skill})}, {"d", Cast({})}});
    const auto* r = SkillResultOf(s, "a", c.onSelf ? "a" : "d");
    ASSERT_NE(r, nullptr) << c.name;
    ASSERT_TRUE(r->charactersSkill) << c.name;
    // Names the case in any failure inside check. An ASSERT in there leaves only that function,
    // and the loop goes on with the next case.
    SCOPED_TRACE(c.name);
    c.check(s, *r);
  }
}

TEST(BattleSkills, CooldownCountsRoundsAndManaIsSpent) {
  BattleState s = Duel(Record("a", {602}), Record("d"), true);  // Inferno: 25 mana, 4 rounds
  // The defender has no entry at all; a fighter missing from the choices is allowed.
  ResolveRound(s, {{"a", Cast({602})}});
  // This reference is used across all the rounds below, which relies on ResolveRound changing the
  // fighters in place.
  Fighter& a = s.fighters[0];
  EXPECT_EQ(a.mp, 300 - 25 + 2);
  // The round of the cast does not count: right after it the cooldown still reads 4. Each empty
  // round then takes one off, so the skill is refused four times and accepted once the value is 0.
  for (int waited = 4; waited > 0; --waited) {
    ASSERT_EQ(a.Skill(602)->cooldown, waited);
    const auto refused = CheckChoice(s, a, Cast({602}));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, "cooldown");
    EXPECT_EQ(refused->status, 409);
    ResolveRound(s, {{"a", Cast({})}});
  }
  EXPECT_FALSE(CheckChoice(s, a, Cast({602})));
}

TEST(BattleSkills, ChoicesAreRefusedForManaCountAndOwnership) {
  BattleState s = Duel(Record("a", {601, 602, 603, 103}), Record("d"), true);
  Fighter& a = s.fighters[0];
  a.mp = 36;  // Firebolt 12 + Inferno 25 = 37
  // The expected codes also fix the order of the checks. Three skills report their number although
  // the mana is short too, and a skill named twice is refused although 36 mana would pay for two
  // Firebolts of 12.
  const struct {
    std::vector<std::int64_t> skills;
    const char* code;  // nullptr: taken
  } cases[] = {
      {{601}, nullptr},           {{601, 603}, nullptr},
      {{601, 602}, "mana"},       {{601, 602, 603}, "too_many_skills"},
      {{601, 601}, "same_skill"}, {{801}, "not_your_skill"},
      {{103}, "passive_skill"},
  };
  for (const auto& c : cases) {
    const auto e = CheckChoice(s, a, Cast(c.skills));
    if (c.code == nullptr) {
      // The text after << is evaluated only when the check fails, which means that e holds an
      // error, so the dereference is reached only with a value.
      EXPECT_FALSE(e) << e->message;
    } else {
      ASSERT_TRUE(e) << c.code;
      EXPECT_EQ(e->code, c.code);
    }
  }
  auto other = Cast({});
  other.target = "a";
  ASSERT_TRUE(CheckChoice(s, a, other));
  EXPECT_EQ(CheckChoice(s, a, other)->code, "bad_target");
}

TEST(BattleSkills, ShieldsAbsorbUntilSpentAndReflectionHitsBack) {
  // The defender raises a 40-point shield; the attacker's Firebolt lands in the next round.
  BattleState s = Duel(Record("a", {601}), Record("d", {603, 503}), true);
  ResolveRound(s, {{"d", Cast({603})}});
  ResolveRound(s, {{"a", Cast({601})}});
  const auto* bolt = SkillResultOf(s, "a", "d");
  ASSERT_NE(bolt, nullptr);
  const Fighter& d = s.fighters[1];
  const Effect* shield = EffectOf(d, 603);
  // Firebolt (18 + 0.6 x 20, about 30) is inside the shield: nothing reaches the health.
  EXPECT_EQ(d.hp, 300);
  // The result reports what reached the health and not the force of the bolt, so a fully absorbed
  // hit shows 0.
  EXPECT_EQ(bolt->damage, 0);
  ASSERT_NE(shield, nullptr);
  // About 30 of the 40 points are used. A shield that is only partly spent stays with the rest.
  EXPECT_LT(shield->power, 40);
  EXPECT_GT(shield->power, 0);

  // With the shield gone a reflection sends 20 % of each hit back.
  BattleState r = Duel(Record("a", {601}), Record("d", {503}), true);
  // A new duel, because the shield left over from the first would swallow the bolt and leave
  // nothing to reflect.
  ResolveRound(r, {{"d", Cast({503})}});
  ResolveRound(r, {{"a", Cast({601})}});
  const auto* hit = SkillResultOf(r, "a", "d");
  ASSERT_NE(hit, nullptr);
  EXPECT_GT(hit->damage, 0);
  // The share is rounded to the nearest point, so a hit of 32 sends back 6.4, taken as 6, and the
  // attacker's own health pays for it.
  EXPECT_EQ(hit->returnDamage, static_cast<int>(std::lround(hit->damage * 0.2)));
  EXPECT_EQ(r.fighters[0].hp, 300 - hit->returnDamage);
}

TEST(BattleSkills, AManaShieldPaysWithMana) {
  BattleState s = Duel(Record("a", {601}), Record("d", {803}), true);
  ResolveRound(s, {{"d", Cast({803})}});
  // Read after the ward is up, so its cost is already paid. The sum below adds the 2 that come
  // back in the second round: with 280 before and 254 after, 280 + 2 - 254 = 28 points were
  // absorbed.
  const int mana = s.fighters[1].mp;
  ResolveRound(s, {{"a", Cast({601})}});
  const auto* bolt = SkillResultOf(s, "a", "d");
  ASSERT_NE(bolt, nullptr);
  EXPECT_EQ(s.fighters[1].hp, 300 - bolt->damage);
  // The ward (30) takes the bolt (about 30) and pays for every point with a point of mana.
  const int absorbed = mana + 2 - s.fighters[1].mp;
  EXPECT_GT(absorbed, 20);
  EXPECT_LE(absorbed, 30);
  // Health is touched only once the ward is used up. A bolt of 32 would cost 30 mana and 2 health;
  // one of 28 leaves the health alone.
  if (bolt->damage > 0) {
    EXPECT_EQ(absorbed, 30);
  }
  const Effect* ward = EffectOf(s.fighters[1], 803);
  // The roll of the bolt decides which branch runs: a ward with something left keeps the rest as
  // its power, and one used up to the last point has been removed.
  if (absorbed < 30) {
    ASSERT_NE(ward, nullptr);
    EXPECT_EQ(ward->power, 30 - absorbed);
  } else {
    EXPECT_EQ(ward, nullptr) << "a spent ward is gone";
  }
}

TEST(BattleSkills, DurationsRunOutAndStacksStopAtTheirMaximum) {
  BattleState s = Duel(Record("a", {303}), Record("d"), true);  // 3 rounds, 3 stacks
  // Each cast adds a stack and sets the duration back to 3. The fourth adds no stack but still
  // renews the duration.
  for (int cast = 1; cast <= 4; ++cast) {
    // The cooldown is cleared by hand so that the skill can be cast in every round and its effect
    // never runs out between casts.
    s.fighters[0].Skill(303)->cooldown = 0;
    ResolveRound(s, {{"a", Cast({303})}});
    const Effect* e = EffectOf(s.fighters[1], 303);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->stack, std::min(cast, 3));
    EXPECT_EQ(e->duration, 3);
  }
  // Rounds without a cast take the duration from 3 to 2 and then to 1. The third ends the effect
  // with all its stacks at once.
  for (int left = 2; left >= 1; --left) {
    ResolveRound(s, {});
    ASSERT_NE(EffectOf(s.fighters[1], 303), nullptr);
    EXPECT_EQ(EffectOf(s.fighters[1], 303)->duration, left);
  }
  ResolveRound(s, {});
  EXPECT_EQ(EffectOf(s.fighters[1], 303), nullptr);
}

TEST(BattleSkills, AStunnedFighterNeitherStrikesNorCastsNextRound) {
  BattleState s = Duel(Record("a", {102}), Record("d", {601}), false);
  // Real strikes are left on in this duel, so their absence in the next round can be put down to
  // the stun. The stun is cast here and tested in the round after.
  ResolveRound(s, {{"a", Cast({102})}, {"d", Cast({})}});
  ASSERT_NE(EffectOf(s.fighters[1], 102), nullptr);
  ResolveRound(s, {{"a", Cast({})}, {"d", Cast({601})}});
  const auto* d = s.lastResults->Find("d");
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(*d);
  EXPECT_FALSE((*d)->instantResults) << "no strikes while stunned";
  // A skill held back by the stun is recorded under the caster itself, so actor and target are
  // both "d" although the bolt was meant for the opponent.
  const auto* bolt = SkillResultOf(s, "d", "d");
  ASSERT_NE(bolt, nullptr);
  EXPECT_FALSE(bolt->success);
  EXPECT_EQ(s.fighters[1].Skill(601)->cooldown, 0) << "a held-back skill stays ready";
  EXPECT_EQ(EffectOf(s.fighters[1], 102), nullptr) << "a one-round stun is over";
}

TEST(BattleSkills, AGuardianTakesItsShareAndTheFallenRise) {
  std::vector<Fighter> first{MakeFighter(Catalog(), Record("knight", {104}), 1, false),
                             MakeFighter(Catalog(), Record("mage", {703}), 1, false)};
  std::vector<Fighter> second{MakeFighter(Catalog(), Record("foe", {601}), 2, false)};
  // All three lose the force of their strikes, so any health lost below comes from the foe's bolt.
  for (auto* f : {&first[0], &first[1], &second[0]}) Untouchable(*f);
  BattleState s = StartBattle("b", 3, velmora::BattleType::THREE_TO_THREE, 0, std::move(first),
                              std::move(second));
  ResolveRound(s, {{"knight", Cast({104})}});
  ASSERT_NE(EffectOf(*s.Find("mage"), 104), nullptr) << "the oath guards the other ally";
  auto bolt = Cast({601});
  bolt.target = "mage";
  ResolveRound(s, {{"foe", bolt}});
  const auto* hit = SkillResultOf(s, "foe", "mage");
  ASSERT_NE(hit, nullptr);
  // Both started at 300, so the losses can be read from their health. The result for the mage
  // shows only her own half: a blow of 31 would split into 15 and 16, hence the tolerance of 1.
  const int mageLost = 300 - s.Find("mage")->hp;
  const int knightLost = 300 - s.Find("knight")->hp;
  EXPECT_EQ(mageLost, hit->damage);
  EXPECT_GT(knightLost, 0);
  EXPECT_NEAR(knightLost, mageLost, 1) << "half of the blow goes to the guardian";

  // The knight is felled by hand and his effects are cleared, so nothing of the earlier rounds is
  // left on him. The mage then casts without naming a target, and 0.3 x 300 = 90 is what he rises
  // with.
  s.Find("knight")->hp = 0;
  s.Find("knight")->effects.clear();
  ResolveRound(s, {{"mage", Cast({703})}});
  EXPECT_EQ(s.Find("knight")->hp, 90) << "raised with 30 % of its health";
  EXPECT_FALSE(s.finished);
}

// ---- the battle ----

TEST(BattleRounds, FocusMovesWhenTheTargetFallsAndTheLastFallEndsTheBattle) {
  const Content& c = Sure();
  std::vector<Fighter> first{MakeFighter(Catalog(), Record("hero"), 1, false)};
  std::vector<Fighter> second{
      MakeFighter(Catalog(), MonsterCharacter(c.monsters.at(1), 1, Catalog()), 2, true),
      MakeFighter(Catalog(), MonsterCharacter(c.monsters.at(1), 2, Catalog()), 2, true)};
  BattleState s =
      StartBattle("b", 5, velmora::BattleType::NPC, 10, std::move(first), std::move(second));
  // The focus starts on the first fighter of the other team, so the hero faces npc-1-1 while both
  // monsters face the hero.
  EXPECT_EQ(s.focus.at("hero"), "npc-1-1");
  EXPECT_EQ(s.focus.at("npc-1-2"), "hero");
  // One point of health and no evasion let the hero's strike fell the first monster in this round,
  // which is what makes the focus move.
  s.Find("npc-1-1")->hp = 1;
  s.Find("npc-1-1")->base.evasion = -100;
  s.Find("hero")->base.critical = -100;
  ResolveRound(s, {{"hero", Cast({})}, {"npc-1-1", Cast({})}, {"npc-1-2", Cast({})}});
  EXPECT_EQ(s.Find("npc-1-1")->hp, 0);
  EXPECT_EQ(s.focus.at("hero"), "npc-1-2");
  EXPECT_FALSE(s.finished);
  // Health set to 0 from outside ends nothing by itself. The next ResolveRound notices it, even
  // without choices, and counts as round 2.
  s.Find("npc-1-2")->hp = 0;
  ResolveRound(s, {});
  EXPECT_TRUE(s.finished);
  EXPECT_EQ(s.winnerTeam, 1);
  EXPECT_EQ(s.round, 2);
}

TEST(BattleRounds, MonstersUseTheirSkillsWhenReadyAndPaidFor) {
  const Content& c = Sure();
  const Monster& witch = c.monsters.at(7);  // Ice Shard and Hush of the Grave
  ASSERT_EQ(witch.skills.size(), 2u);
  std::vector<Fighter> first{MakeFighter(Catalog(), Record("hero"), 1, false)};
  std::vector<Fighter> second{
      MakeFighter(Catalog(), MonsterCharacter(witch, 1, Catalog()), 2, true)};
  Untouchable(first[0]);
  // The huge health keeps the hero standing, so the loop runs on its count of rounds and not on an
  // early win of the witch.
  first[0].hp = first[0].maxHP = 100000;
  BattleState s =
      StartBattle("b", 21, velmora::BattleType::NPC, 0, std::move(first), std::move(second));
  // The choices draw from a generator apart from the battle's own seed of 21, so choosing does not
  // shift the rolls of the rounds.
  BattleRandom policy(4);
  int casts = 0;
  for (int round = 0; round < 30 && !s.finished; ++round) {
    // The monster is looked up in each round, and its choice is checked before ResolveRound spends
    // the mana and starts the cooldowns.
    const Fighter& m = *s.Find("npc-7-1");
    const Choice choice = MonsterChoice(s, m, policy);
    int mana = 0;
    for (const auto id : choice.skills) {
      const FighterSkill* fs = m.Skill(id);
      ASSERT_NE(fs, nullptr);
      EXPECT_EQ(fs->cooldown, 0) << "round " << round;
      // The costs are added up because the skills of one round must be affordable together and not
      // just one by one.
      mana += fs->skill->manaCost;
    }
    EXPECT_LE(mana, m.mp);
    EXPECT_LE(choice.skills.size(), 2u);
    casts += static_cast<int>(choice.skills.size());
    ResolveRound(s, {{"npc-7-1", choice}});
  }
  // A policy that never cast would pass every check in the loop; this lower limit rules that out.
  EXPECT_GE(casts, 8) << "a witch with 120 mana casts often";
}

TEST(BattleRounds, TwoFightersFallingTogetherIsADraw) {
  BattleState s = Duel(Record("a"), Record("d"), false);
  // With 1 health, no evasion and no weapon to parry with, neither fighter can outlast the other's
  // strike.
  for (auto& f : s.fighters) {
    f.hp = 1;
    f.base.evasion = -100;
    f.hasWeapon = false;
  }
  ResolveRound(s, {{"a", Cast({})}, {"d", Cast({})}});
  EXPECT_TRUE(s.finished);
  // A draw needs both strikes to count. If the first to fall lost its strike, the other team would
  // win.
  EXPECT_EQ(s.winnerTeam, 0);
}

TEST(BattleRounds, TheSameSeedAndChoicesGiveTheSameRounds) {
  // Plays up to six rounds and returns each one's encoded record, so the comparison covers all
  // that the record holds and not just the winner.
  const auto play = [](std::uint64_t seed) {
    BattleState s = Duel(Record("a", {601, 301}), Record("d", {201}), false, seed);
    std::vector<std::string> records;
    // The policy has the same seed as the battle, so two plays with one seed agree in their
    // choices as well as in their rolls.
    BattleRandom policy(seed);
    for (int round = 0; round < 6 && !s.finished; ++round) {
      Choices c;
      // Both calls are given the same generator in turn, so their order is part of what makes a
      // play repeatable.
      c["a"] = MonsterChoice(s, s.fighters[0], policy);
      c["d"] = AbsentChoice(s, s.fighters[1], policy);
      // Every second round the skills of "a" are replaced by 601 alone, so the choices are not
      // left to the policy throughout.
      if (round % 2 == 0) c["a"].skills = {601};
      ResolveRound(s, c);
      records.push_back(velmora::Encode(BattleRecord(
          s, "", [](const Fighter&) { return Readiness{}; }, nullptr)));
    }
    return records;
  };
  EXPECT_EQ(play(11), play(11));
  EXPECT_NE(play(11), play(12));
}

TEST(BattleProgress, ExperienceRaisesLevelsAndGrantsTheirPoints) {
  const Content& c = Sure();
  // Experience is a running total that a new level does not reset, and each level gained brings 3
  // points. A total of 302 stays on level 2 and 303 reaches level 3, so 400 gained at once lifts
  // level 1 by two levels and brings 6 points.
  const struct {
    int lvl, exp, gained;
    int expectLvl, expectPoints;
  } cases[] = {
      {1, 0, 50, 1, 0},  {1, 0, 100, 2, 3}, {1, 90, 9, 1, 0},        {1, 0, 400, 3, 6},
      {2, 300, 2, 2, 0}, {2, 300, 3, 3, 3}, {20, 12000, 500, 20, 0},  // the last level keeps
                                                                      // gathering
  };
  for (const auto& k : cases) {
    // The fourth argument is 0, so the points compared below are those granted by this gain alone.
    const Progress p = Gain(c, k.lvl, k.exp, 0, k.gained);
    EXPECT_EQ(p.lvl, k.expectLvl) << k.lvl << " + " << k.gained;
    EXPECT_EQ(p.points, k.expectPoints) << k.lvl << " + " << k.gained;
    EXPECT_EQ(p.exp, k.exp + k.gained);
    EXPECT_EQ(p.levelled, k.expectLvl != k.lvl);
  }
}

}  // namespace
}  // namespace realm::game
