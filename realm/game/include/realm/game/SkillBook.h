#pragma once
// Skills as the battles and the clients see them: the templates of skills.json by id, the wire
// Skill record of a template, and the skills a hero knows. Until skills are learned one by one,
// a hero knows every skill of its chosen branch whose required level it has reached.
#include <cstdint>
#include <map>
#include <vector>

#include "protocol/Records.h"
#include "realm/game/Content.h"

namespace realm::game {

class SkillCatalog {
 public:
  explicit SkillCatalog(const Content& content);
  const SkillTemplate* Find(std::int64_t id) const;

 private:
  std::map<std::int64_t, const SkillTemplate*> byId_;
};

// The wire record of a skill: id and baseSkillId are the template id; active for everything
// but passives.
velmora::Ptr<velmora::Skill> MakeSkill(const SkillTemplate& t, int level, int cooldown);
// The same as carried inside a battle record (every fighter's skills, effects and results):
// without the texts and prices only the skill screens show, which keeps each push small.
velmora::Ptr<velmora::Skill> BattleSkill(const SkillTemplate& t, int level, int cooldown);

}  // namespace realm::game
