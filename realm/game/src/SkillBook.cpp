/*
 * Indexes the content's skill templates by id and turns a template into the skill record that is
 * sent out, in a full form and in a shorter one for battles.
 */
#include "realm/game/SkillBook.h"

#include <memory>

namespace realm::game {

// Stores addresses of templates inside content, so content must outlive the catalog and its skill
// vectors must not change. A repeated id keeps the last template.
SkillCatalog::SkillCatalog(const Content& content) {
  for (const auto& branch : content.branches)
    for (const auto& s : branch.skills) byId_[s.id] = &s;
}

const SkillTemplate* SkillCatalog::Find(std::int64_t id) const {
  const auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

velmora::Ptr<velmora::Skill> MakeSkill(const SkillTemplate& t, int level, int cooldown) {
  auto s = std::make_shared<velmora::Skill>();
  s->id = t.id;
  s->baseSkillId = t.id;
  s->name = t.name;
  s->description = t.description;
  s->iconId = t.iconId;
  s->level = level;
  s->reqLevel = t.reqLevel;
  s->Branch = t.branch;
  s->stat = static_cast<velmora::SkillStats>(t.stat);
  s->type = static_cast<velmora::SkillsType>(t.type);
  s->kind = static_cast<velmora::SkillsKind>(t.kind);
  s->aoe = static_cast<velmora::SkillsAOE>(t.aoe);
  s->targetType = static_cast<velmora::SkillsTarget>(t.targetType);
  s->damageType = static_cast<velmora::DamageType>(t.damageType);
  s->cooldown = cooldown;
  s->maxCooldown = t.maxCooldown;
  s->duration = 0;
  s->maxDuration = t.maxDuration;
  s->canBeDispelled = t.canBeDispelled;
  // Derived, not copied: every type except PASSIVE counts as active.
  s->active = t.type != static_cast<int>(velmora::SkillsType::PASSIVE);
  s->chance = t.chance;
  s->power = t.power;
  s->maxStack = t.maxStack;
  s->manaCost = t.manaCost;
  s->maxUpgradeCount = t.maxUpgradeCount;
  s->learnCost = t.learnCost;
  s->animationIdOnPlayer = t.animationIdOnPlayer;
  s->animationIdOnEnemy = t.animationIdOnEnemy;
  s->skillSound = t.skillSound;
  s->CurrencyType = static_cast<velmora::CurrencyType>(t.currency);
  return s;
}

// Builds the full record, then clears the description and the upgrade and price fields. A field
// added to MakeSkill therefore also appears here unless it is reset.
velmora::Ptr<velmora::Skill> BattleSkill(const SkillTemplate& t, int level, int cooldown) {
  auto s = MakeSkill(t, level, cooldown);
  s->description.reset();
  s->maxUpgradeCount.reset();
  s->learnCost.reset();
  s->CurrencyType.reset();
  return s;
}

}  // namespace realm::game
