/*
 * Turns the skill levels stored for an account into skill records for the client. HeroSkills walks
 * the content's branch, so the result follows content order; learned skills of other branches are
 * left out, and an unknown branch gives an empty list.
 */
#include "realm/game/HeroSkills.h"

#include "realm/game/CharacterRules.h"
#include "realm/game/CharacterStore.h"
#include "realm/game/SkillBook.h"

namespace realm::game {

velmora::Ptr<velmora::Skill> SkillRecord(const SkillTemplate& t, int level) {
  auto s = MakeSkill(t, level, 0);
  // Level 0 keeps the power MakeSkill set.
  if (level >= 1) s->power = PowerAtLevel(t, level);
  s->learnCost = UpgradeCost(t, level);
  return s;
}

std::vector<velmora::Ptr<velmora::Skill>> HeroSkills(const Content& content, sqlite3* db,
                                                     std::string_view accountId, int branch) {
  const auto learned = CharacterStore(db).LearnedSkills(accountId);
  std::vector<velmora::Ptr<velmora::Skill>> out;
  for (const auto& b : content.branches) {
    if (b.id != branch) continue;
    for (const auto& t : b.skills)
      if (const auto it = learned.find(t.id); it != learned.end() && it->second >= 1)
        out.push_back(SkillRecord(t, it->second));
  }
  return out;
}

}  // namespace realm::game
