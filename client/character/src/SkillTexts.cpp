/*
 * Turns skill data into the words and numbers shown by the skill window and the tooltip.
 * TooltipDescription picks a text form by the skill's kind and draws on GetPower for amounts that
 * depend on the hero and on GetStatName for stat names. The functions keep no state, and an
 * optional result without a value means there is nothing to show.
 */
#include "client/character/SkillTexts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "protocol/Enums.h"

namespace velmora {

// The tooltip flag matters only for a stat without a name here: the tooltip then gets an empty
// string, the details window the caption "Power".
std::string GetStatName(SkillStats stat, bool tooltip) {
  const int v = static_cast<int>(stat);
  // 10 ATTACK .. 25 M_ARMOR; 15 begins with the Cyrillic capital Es (U+0421).
  static const std::array<const char*, 16> named = {"Attack",
                                                    "M.Attack",
                                                    "Armor",
                                                    "Block",
                                                    "Critical reduction",
                                                    "\u0421ritical Pw. Reduction",
                                                    "Armor reduction",
                                                    "Evasion",
                                                    "Accuracy",
                                                    "Critical %",
                                                    "Critical Power",
                                                    "Counterattack",
                                                    "Parry",
                                                    "M.Critical %",
                                                    "M.Critical power",
                                                    "M.Armor"};
  if (v == 0) return "Max HP";
  if (v == 1) return "Max MP";
  // The table starts at stat 10, so stat 12 reads entry 2, "Armor". Its order must follow the enum
  // values.
  if (v >= 10 && v <= 25) return named[static_cast<std::size_t>(v - 10)];
  return tooltip ? "" : "Power";
}

// Adds the hero's matching attack to the skill's own power. Other damage types, or none, use the
// skill's power alone.
std::optional<int> GetPower(const Skill& skill, const VelmoraCharacter* hero) {
  if (!skill.power) return std::nullopt;
  double sum = *skill.power;
  if (skill.damageType == DamageType::MAGIC) {
    // Without the hero's value there is no result, rather than a number that is too low.
    if (!hero || !hero->Mattack) return std::nullopt;
    sum += *hero->Mattack;
  } else if (skill.damageType == DamageType::PHYSICAL) {
    if (!hero || !hero->Attack) return std::nullopt;
    sum += *hero->Attack;
  }
  // The fraction is cut off, not rounded: 20 + 7.9 gives 27.
  return static_cast<int>(std::trunc(sum));
}

namespace {

std::string Number(const std::optional<int>& v) {
  return v ? std::to_string(*v) : std::string();
}

}  // namespace

std::optional<std::string> TooltipDescription(const Skill& skill, bool isBuff,
                                              const VelmoraCharacter* hero) {
  const std::string description = skill.description.value_or("");
  std::optional<int> v = skill.power;
  // A running buff counts its stacks from 0, so the total is one more than the stack number times
  // the power: stack 2 with power 5 gives 15. With either missing, the number stays blank.
  if (isBuff)
    v = skill.stack && skill.power ? std::optional<int>((*skill.stack + 1) * *skill.power)
                                   : std::nullopt;
  const std::string chance = ".\n " + Number(skill.chance) + "% chance success.";
  std::string text;
  switch (skill.kind) {
    // These kinds show the amount including the hero's attack and leave the stacked value aside.
    case SkillsKind::DAMAGE:
    case SkillsKind::LIFESTEAL:
    case SkillsKind::HEAL:
    case SkillsKind::MANA_RESTORE:
      text = description + " : " + Number(GetPower(skill, hero));
      break;
    case SkillsKind::UP_STAT:
    case SkillsKind::DOWN_STAT:
      text = description + " : " + Number(v) + " " + GetStatName(skill.stat, true);
      break;
    case SkillsKind::SHIELD:
    case SkillsKind::MANA_BURN:
    case SkillsKind::MANASTEAL:
      text = description + " : " + Number(v);
      break;
    case SkillsKind::DESPELL:
    case SkillsKind::SILENCE:
    case SkillsKind::STUN:
    case SkillsKind::RETURN:
    case SkillsKind::REDIRECT_DAMAGE:
    case SkillsKind::MANA_SHIELD:
      text = description;
      break;
    default:  // PASSIVE, RESURRECTION: the label keeps its text
      return std::nullopt;
  }
  // A buff is already in effect, so its chance of success is left out.
  return isBuff ? text : text + chance;
}

// Valid ids run from 0, "Any class", to 8, "Frost Mage"; others give no name.
std::optional<std::string> BranchName(int branch) {
  static const std::array<const char*, 9> names = {"Any class", "Knight",      "Warrior",
                                                   "Rogue",     "Archer",      "Gladiator",
                                                   "Fire Mage", "Necromancer", "Frost Mage"};
  if (branch < 0 || branch > 8) return std::nullopt;
  return names[static_cast<std::size_t>(branch)];
}

// Makes enum names readable: "UP_STAT" becomes "UP STAT".
std::string Spaced(std::string name) {
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

}  // namespace velmora
