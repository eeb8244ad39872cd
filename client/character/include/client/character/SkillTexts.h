#pragma once
// The words the skill screens and battle tooltips use for a skill: stat captions, the power a
// tooltip quotes, the one-line tooltip text, the branch names of the looks.
#include <optional>
#include <string>

#include "protocol/Records.h"

namespace velmora {

// The caption of a SkillStats value: in the details window ("Power" for the base stats and
// unknown values) or in a tooltip (empty there).
std::string GetStatName(SkillStats stat, bool tooltip);

// A skill's power with the hero's attack (physical) or magic attack (magic) added, cut toward
// zero; nothing when the power (or the attack it needs) is missing.
std::optional<int> GetPower(const Skill& skill, const VelmoraCharacter* hero);

// The tooltip's text of a skill: on a buff icon (`isBuff`) or on a skill button; nothing for the
// kinds whose tooltip keeps its own text (passives, resurrection).
std::optional<std::string> TooltipDescription(const Skill& skill, bool isBuff,
                                              const VelmoraCharacter* hero);

// "Any class", "Knight" ... "Frost Mage" for 0 .. 8; nothing for other values.
std::optional<std::string> BranchName(int branch);

// An enumeration name with every "_" written as a blank (REDIRECT_DAMAGE -> REDIRECT DAMAGE).
std::string Spaced(std::string name);

}  // namespace velmora
