#pragma once
// The skills a hero has learned, as Skill records: the level, the power at that level and the
// gold the next upgrade costs.
#include <string_view>
#include <vector>

#include "protocol/Records.h"
#include "realm/game/Content.h"

struct sqlite3;

namespace realm::game {

// The record of a skill at a learned level (0 = the branch's base skill, not learned).
velmora::Ptr<velmora::Skill> SkillRecord(const SkillTemplate& t, int level);

// The learned skills of the hero's current branch, in the branch's order.
std::vector<velmora::Ptr<velmora::Skill>> HeroSkills(const Content& content, sqlite3* db,
                                                     std::string_view accountId, int branch);

}  // namespace realm::game
