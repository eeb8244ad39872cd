// The skill screens' and battle tooltips' words as tables: stat captions (one begins with a
// Cyrillic look-alike), the power a tooltip quotes, each kind's tooltip line, branch names.
#include <gtest/gtest.h>

#include "client/character/SkillTexts.h"

namespace velmora {
namespace {

TEST(SkillTexts, StatCaptionsForTheDetailsWindowAndTheTooltip) {
  // The second argument of GetStatName picks the column: false for the details window, true for
  // the tooltip. A stat without a caption of its own reads "Power" in the first and is empty in
  // the second, and so does the bare number 40 cast to the type.
  const struct {
    SkillStats stat;
    const char* details;
    const char* tooltip;
  } cases[] = {
      {SkillStats::MAX_HP, "Max HP", "Max HP"},
      {SkillStats::MAX_MP, "Max MP", "Max MP"},
      {SkillStats::HP, "Power", ""},
      {SkillStats::INTELLIGENCE, "Power", ""},
      {SkillStats::ATTACK, "Attack", "Attack"},
      {SkillStats::M_ATTACK, "M.Attack", "M.Attack"},
      {SkillStats::CRITICAL_REDUCTION, "Critical reduction", "Critical reduction"},
      {SkillStats::CRITICAL_POWER_REDUCTION, "\u0421ritical Pw. Reduction",
       "\u0421ritical Pw. Reduction"},
      {SkillStats::CRITICAL, "Critical %", "Critical %"},
      {SkillStats::M_CRITICAL_POWER, "M.Critical power", "M.Critical power"},
      {SkillStats::M_ARMOR, "M.Armor", "M.Armor"},
      {SkillStats::RENEWAL_SKILLS, "Power", ""},
      {static_cast<SkillStats>(40), "Power", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetStatName(c.stat, false), c.details) << static_cast<int>(c.stat);
    EXPECT_EQ(GetStatName(c.stat, true), c.tooltip) << static_cast<int>(c.stat);
  }
  // The table would also pass if both it and the code were changed to a Latin C. Checking the
  // bytes themselves closes that gap.
  const std::string caption = GetStatName(SkillStats::CRITICAL_POWER_REDUCTION, false);
  ASSERT_GE(caption.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(caption[0]), 0xD0) << "U+0421 in UTF-8 is D0 A1";
  EXPECT_EQ(static_cast<unsigned char>(caption[1]), 0xA1);
  EXPECT_NE(caption[0], 'C');
}

// Leaves damageType unset, so no attack is added and the power in the expected texts is the number
// passed in. A test that wants the hero's attack counted sets the type afterwards.
Skill Make(SkillsKind kind, std::optional<int> power, std::optional<int> stack = std::nullopt) {
  Skill s;
  s.kind = kind;
  s.description = "Burns";
  s.power = power;
  s.stack = stack;
  s.chance = 80;
  s.stat = SkillStats::ARMOR;
  return s;
}

// The sum is cut, not rounded: 7 + 10.9 = 17.9 gives 17 and 7 + 4.5 = 11.5 gives 11, where
// rounding would give 18 and 12. The type ALL adds neither attack. The hero may be null as long as
// no attack is needed; otherwise there is no result at all, and not the bare power.
TEST(SkillTexts, PowerAddsTheMatchingAttackAndCutsTowardZero) {
  VelmoraCharacter hero;
  hero.Attack = 10.9;
  hero.Mattack = 4.5;
  Skill s = Make(SkillsKind::DAMAGE, 7);
  s.damageType = DamageType::PHYSICAL;
  EXPECT_EQ(GetPower(s, &hero), 17);
  s.damageType = DamageType::MAGIC;
  EXPECT_EQ(GetPower(s, &hero), 11);
  s.damageType = DamageType::ALL;
  EXPECT_EQ(GetPower(s, &hero), 7);
  s.damageType.reset();
  EXPECT_EQ(GetPower(s, nullptr), 7);
  s.damageType = DamageType::MAGIC;
  EXPECT_FALSE(GetPower(s, nullptr)) << "no hero: no attack to add";
  s.power.reset();
  EXPECT_FALSE(GetPower(s, &hero));
}

TEST(SkillTexts, TooltipLinesByKindOnButtonsAndBuffIcons) {
  VelmoraCharacter hero;
  hero.Attack = 3;
  const std::string chance = ".\n 80% chance success.";
  // Buttons end with the chance and buff icons do not. The stack multiplies only the stat kinds,
  // so a buff with stack 2 and power 4 shows (2 + 1) x 4 = 12, and without a stack its number is
  // left out and two spaces remain. Stun and redirect lines ignore the power of 9. Passive and
  // resurrection skills give no line, which is different from an empty one.
  const struct {
    Skill skill;
    bool buff;
    std::optional<std::string> text;
  } cases[] = {
      {Make(SkillsKind::DAMAGE, 5), false, "Burns : 5" + chance},
      {Make(SkillsKind::HEAL, 5), true, "Burns : 5"},
      {Make(SkillsKind::UP_STAT, 4), false, "Burns : 4 Armor" + chance},
      {Make(SkillsKind::DOWN_STAT, 4, 2), true, "Burns : 12 Armor"},  // (stack + 1) x power
      {Make(SkillsKind::UP_STAT, 4), true, "Burns :  Armor"},         // no stack: no value
      {Make(SkillsKind::SHIELD, 9), false, "Burns : 9" + chance},
      {Make(SkillsKind::MANA_BURN, 9, 0), true, "Burns : 9"},
      {Make(SkillsKind::STUN, 9), false, "Burns" + chance},
      {Make(SkillsKind::REDIRECT_DAMAGE, 9), true, "Burns"},
      {Make(SkillsKind::PASSIVE, 9), false, std::nullopt},
      {Make(SkillsKind::RESURRECTION, 9), true, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TooltipDescription(c.skill, c.buff, &hero), c.text)
        << EnumName(c.skill.kind) << (c.buff ? " buff" : " button");
  // A damage type brings in the hero's attack here as well: 5 + 3 = 8.
  Skill physical = Make(SkillsKind::LIFESTEAL, 5);
  physical.damageType = DamageType::PHYSICAL;
  EXPECT_EQ(TooltipDescription(physical, false, &hero), "Burns : 8" + chance);
}

TEST(SkillTexts, BranchNamesAndSpacedEnumerations) {
  EXPECT_EQ(BranchName(0), "Any class");
  EXPECT_EQ(BranchName(6), "Fire Mage");
  EXPECT_EQ(BranchName(8), "Frost Mage");
  // Branch numbers outside the known range give no value instead of a default name, so a caller
  // has to check before using the result.
  EXPECT_FALSE(BranchName(9));
  EXPECT_FALSE(BranchName(-1));
  EXPECT_EQ(Spaced("REDIRECT_DAMAGE"), "REDIRECT DAMAGE");
  EXPECT_EQ(Spaced("M_CRITICAL_POWER"), "M CRITICAL POWER");
}

}  // namespace
}  // namespace velmora
