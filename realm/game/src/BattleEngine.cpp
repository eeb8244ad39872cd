/*
 * Resolves a turn based battle between two teams, one round per call of ResolveRound. CheckChoice
 * tests a player's choice beforehand, while MonsterChoice and AbsentChoice make one up. Within a
 * round the skills are cast in acting order, then the standing fighters strike, then EndOfRound
 * ticks effects, advances the round counter, moves the focus and decides the winner. Damage from
 * skills, strikes and harmful effects goes through TakeDamage, and Effective recomputes a
 * fighter's values from its base, passives and effects when they are needed. Until EndOfRound
 * runs, the round being played is s.round + 1.
 */
#include "realm/game/BattleEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "realm/game/SkillBook.h"

namespace realm::game {

using velmora::DamageType;
using velmora::PartOfBody;
using velmora::ResultType;
using velmora::SkillsAOE;
using velmora::SkillsKind;
using velmora::SkillsTarget;
using velmora::SkillStats;
using velmora::SkillsType;

// ---- state helpers ----

FighterSkill* Fighter::Skill(std::int64_t skillId) {
  for (auto& s : skills)
    if (s.skill->id == skillId) return &s;
  return nullptr;
}
const FighterSkill* Fighter::Skill(std::int64_t skillId) const {
  return const_cast<Fighter*>(this)->Skill(skillId);
}

Fighter* BattleState::Find(const std::string& fighterId) {
  for (auto& f : fighters)
    if (f.id == fighterId) return &f;
  return nullptr;
}
const Fighter* BattleState::Find(const std::string& fighterId) const {
  return const_cast<BattleState*>(this)->Find(fighterId);
}
bool BattleState::TeamAlive(int team) const {
  return std::any_of(fighters.begin(), fighters.end(),
                     [team](const Fighter& f) { return f.team == team && f.alive(); });
}

namespace {

int PartIndex(PartOfBody p) {
  return static_cast<int>(p);
}
PartOfBody PartAt(int i) {
  // Parts form a ring: the second modulo turns negative remainders positive, so -1 gives the last
  // part and kPartCount gives the first.
  return static_cast<PartOfBody>(((i % kPartCount) + kPartCount) % kPartCount);
}
bool Is(const SkillTemplate& t, SkillsKind k) {
  return t.kind == static_cast<int>(k);
}
bool IsType(const SkillTemplate& t, SkillsType k) {
  return t.type == static_cast<int>(k);
}
double Clamp(double v, double lo, double hi) {
  return std::max(lo, std::min(hi, v));
}
int Round(double v) {
  return static_cast<int>(std::lround(v));
}

// A stat change of `amount` on the combat values (buffs, debuffs and passives).
void Modify(CombatValues& v, int stat, double amount) {
  switch (static_cast<SkillStats>(stat)) {
    case SkillStats::STRENGTH:
    case SkillStats::ATTACK:
      v.attack += amount;
      break;
    case SkillStats::INTELLIGENCE:
    case SkillStats::M_ATTACK:
      v.mattack += amount;
      break;
    case SkillStats::AGILITY:
      v.evasion += amount / 2;
      v.accuracy += amount / 2;
      break;
    case SkillStats::INTUITION:
      v.critical += amount / 2;
      v.accuracy += amount / 2;
      break;
    case SkillStats::WISDOM:
      v.mcritical += amount / 2;
      break;
    case SkillStats::ARMOR:
      v.armor += amount;
      break;
    case SkillStats::BLOCK:
      v.block += amount;
      break;
    case SkillStats::CRITICAL_REDUCTION:
      v.criticalReduction += amount;
      break;
    case SkillStats::CRITICAL_POWER_REDUCTION:
      v.criticalPowerReduction += amount;
      break;
    case SkillStats::ARMOR_REDUCTION:
      v.armorReduction += amount;
      break;
    case SkillStats::EVASION:
      v.evasion += amount;
      break;
    case SkillStats::ACCURACY:
      v.accuracy += amount;
      break;
    case SkillStats::CRITICAL:
      v.critical += amount;
      break;
    case SkillStats::CRITICAL_POWER:
      v.criticalPower += amount;
      break;
    case SkillStats::COUNTER_ATTACK:
      v.counterattack += amount;
      break;
    case SkillStats::PARRY:
      v.parry += amount;
      break;
    case SkillStats::M_CRITICAL:
      v.mcritical += amount;
      break;
    case SkillStats::M_CRITICAL_POWER:
      v.mcriticalPower += amount;
      break;
    case SkillStats::M_ARMOR:
      v.marmor += amount;
      break;
    default:  // health, mana and the rest act per round or not at all
      break;
  }
}

// A skill's strength at its level: +20 % per level above the first.
double Scaled(int power, int level) {
  // Power 50 at level 3 gives 50 * 1.4 = 70.
  return power * (1.0 + 0.2 * (level - 1));
}

bool Stunned(const Fighter& f, int round) {
  return std::any_of(f.effects.begin(), f.effects.end(), [round](const Effect& e) {
    // ApplyEffect stamps a stun with the round in play, and the strict comparison keeps it idle
    // until the next one: a stun landing in round 5 first holds its victim in round 6.
    return Is(*e.skill, SkillsKind::STUN) && e.appliedRound < round;
  });
}

bool Silenced(const Fighter& f, const SkillTemplate& t) {
  // Skills of type ALL cannot be silenced; others are held by a silence of exactly their own
  // damage type.
  if (t.damageType == static_cast<int>(DamageType::ALL)) return false;
  return std::any_of(f.effects.begin(), f.effects.end(), [&t](const Effect& e) {
    // Unlike a stun, a silence has no round test, so it already holds a fighter who acts later in
    // the same round.
    return Is(*e.skill, SkillsKind::SILENCE) && e.skill->damageType == t.damageType;
  });
}

velmora::Ptr<velmora::Skill> EffectRecord(const Effect& e) {
  auto s = BattleSkill(*e.skill, 1, 0);
  s->accountId = e.caster;
  s->duration = e.duration;
  s->stack = e.stack;
  s->power = e.power;
  return s;
}

velmora::RoundResult& ResultOf(BattleState& s, const std::string& actor) {
  if (!s.lastResults) s.lastResults.emplace();
  auto& r = (*s.lastResults)[actor];
  if (!r) r = std::make_shared<velmora::RoundResult>();
  return *r;
}

void AddInstant(BattleState& s, const std::string& actor, const std::string& target,
                const velmora::InstantResult& r) {
  auto& rr = ResultOf(s, actor);
  if (!rr.instantResults) rr.instantResults.emplace();
  auto& list = (*rr.instantResults)[target];
  if (!list) list.emplace();
  list->push_back(std::make_shared<velmora::InstantResult>(r));
}

void AddSkillResult(BattleState& s, const std::string& actor, const std::string& target,
                    velmora::Ptr<velmora::SkillResult> r) {
  auto& rr = ResultOf(s, actor);
  if (!rr.skillsResults) rr.skillsResults.emplace();
  auto& list = (*rr.skillsResults)[target];
  if (!list) list.emplace();
  list->push_back(std::move(r));
}

struct Taken {
  int damage = 0;     // health the target lost
  int reflected = 0;  // health the attacker lost to a reflection
};

// Damage reaching `target` from `attacker`: shields absorb first, a mana shield pays with mana,
// a guardian takes its share, then the health; a reflection hits the attacker back.
Taken TakeDamage(BattleState& s, Fighter& target, Fighter* attacker, int amount, int damageType) {
  Taken t;
  // A fallen target takes nothing, so further hits in the same round report 0 damage.
  if (amount <= 0 || !target.alive()) return t;
  for (auto& e : target.effects) {
    if (amount <= 0) break;
    const bool covers = e.skill->damageType == static_cast<int>(DamageType::ALL) ||
                        e.skill->damageType == damageType;
    if (Is(*e.skill, SkillsKind::SHIELD) && covers) {
      // Shields are spent in list order: 30 damage against shields of 20 and 15 empties the first
      // and leaves 5 in the second.
      const int absorbed = std::min(amount, e.power);
      e.power -= absorbed;
      amount -= absorbed;
    } else if (Is(*e.skill, SkillsKind::MANA_SHIELD) && covers) {
      // Each point absorbed costs one mana, so the shield stops working when either its power or
      // the target's mana is used up.
      const int absorbed = std::min({amount, e.power, target.mp});
      e.power -= absorbed;
      target.mp -= absorbed;
      amount -= absorbed;
    }
  }
  std::erase_if(target.effects, [](const Effect& e) {
    return (Is(*e.skill, SkillsKind::SHIELD) || Is(*e.skill, SkillsKind::MANA_SHIELD)) &&
           e.power <= 0;
  });
  for (const auto& e : target.effects) {
    if (!Is(*e.skill, SkillsKind::REDIRECT_DAMAGE) || e.caster == target.id) continue;
    Fighter* guard = s.Find(e.caster);
    if (guard == nullptr || !guard->alive()) continue;
    // Power 25 with 2 stacks moves half: of 40 damage the guardian takes 20. The guardian's own
    // shields are not consulted, and the break below lets just one guardian help.
    const int moved = std::min(amount, Round(amount * e.power * e.stack / 100.0));
    guard->hp = std::max(0, guard->hp - moved);
    amount -= moved;
    break;
  }
  // Capped at the health left, so damage figures and damageDealt do not include overkill.
  t.damage = std::min(amount, target.hp);
  target.hp -= t.damage;
  if (attacker != nullptr) {
    attacker->damageDealt += t.damage;
    for (const auto& e : target.effects) {
      if (!Is(*e.skill, SkillsKind::RETURN)) continue;
      // Worked out from the damage after shields and guardian but before the cap above, and taken
      // straight from health, so a reflection cannot set off another. It may bring the attacker
      // down to 0.
      t.reflected = std::min(attacker->hp, Round(amount * e.power * e.stack / 100.0));
      attacker->hp -= t.reflected;
      target.damageDealt += t.reflected;
      break;
    }
  }
  return t;
}

// Puts an effect on a fighter; the same skill again refreshes its duration and adds a stack.
void ApplyEffect(BattleState& s, Fighter& target, const Fighter& caster, const FighterSkill& fs) {
  const SkillTemplate& t = *fs.skill;
  const int power = Round(Scaled(t.power, fs.level));
  const int duration = std::max(1, t.maxDuration);
  for (auto& e : target.effects) {
    // Matched by skill id alone, so two casters of the same skill share one entry; the later one
    // becomes its caster and its power replaces the old.
    if (e.skill->id != t.id) continue;
    e.stack = std::min(e.stack + 1, std::max(1, t.maxStack));
    e.duration = duration;
    e.power = power;
    e.caster = caster.id;
    // s.round still holds the last finished round, so this stamps the round in play, whose end
    // does not yet count against the duration.
    e.appliedRound = s.round + 1;
    return;
  }
  target.effects.push_back({&t, caster.id, duration, 1, power, s.round + 1});
}

bool Dispellable(const Effect& e, bool removeBuffs) {
  if (!e.skill->canBeDispelled) return false;
  const bool buff = IsType(*e.skill, SkillsType::BUFF);
  return removeBuffs ? buff : !buff;
}

// What a skill's damage is before the target's defences: its power, plus a share of the
// caster's attack (physical) or magic attack (magic), the larger for skills of both kinds.
double SkillBase(const CombatValues& c, const SkillTemplate& t, int level) {
  // At level 1, power 50 and attack 30 give 50 + 0.6 * 30 = 68. The level raises the power share
  // but not the attack share.
  const double a = t.damageType == static_cast<int>(DamageType::MAGIC) ? c.mattack
                   : t.damageType == static_cast<int>(DamageType::PHYSICAL)
                       ? c.attack
                       : std::max(c.attack, c.mattack);
  return Scaled(t.power, level) + 0.6 * a;
}

struct SkillHit {
  int damage = 0;
  bool critical = false;
};

SkillHit SkillDamage(const Fighter& caster, const Fighter& target, const SkillTemplate& t,
                     int level, BattleRandom& random) {
  const CombatValues c = Effective(caster);
  const CombatValues d = Effective(target);
  const bool magic = t.damageType == static_cast<int>(DamageType::MAGIC);
  double armour = magic ? d.marmor : 0;
  if (!magic) {
    // A skill has no struck part, so physical armour is averaged over the whole body; magic armour
    // is a single value.
    for (int p = 0; p < kPartCount; ++p) armour += ArmourAt(target, PartAt(p));
    armour /= kPartCount;
  }
  armour = std::max(0.0, armour - c.armorReduction);
  // Armour has diminishing returns: 40 halves the damage and 120 still leaves a quarter of it.
  double damage = SkillBase(c, t, level) * random.Between(0.9, 1.1) * (1 - armour / (armour + 40));
  const double crit = magic ? c.mcritical : c.critical;
  const double critPower = magic ? c.mcriticalPower : c.criticalPower;
  SkillHit hit;
  // In percent: critical 10 against a reduction of 5 gives 5 + 2 * 5 = 15, and the clamp stops at
  // 50.
  if (random.Chance(Clamp(5 + 2 * (crit - d.criticalReduction), 0, 50))) {
    hit.critical = true;
    // A critical power 20 above the target's reduction gives 1.5 + 0.2 = 1.7; a strong reduction
    // cannot push the factor under 1.25.
    damage *= std::max(1.25, 1.5 + (critPower - d.criticalPowerReduction) / 100);
  }
  hit.damage = std::max(1, Round(damage));
  return hit;
}

// Who a skill acts on.
std::vector<Fighter*> SkillTargets(BattleState& s, const Fighter& caster, const SkillTemplate& t,
                                   const std::string& chosenTarget) {
  std::vector<Fighter*> out;
  const bool enemy = t.targetType == static_cast<int>(SkillsTarget::ENEMY);
  const bool all = t.aoe == static_cast<int>(SkillsAOE::ALL);
  // Tested before the area rule, so a resurrection raises one ally at most: the first fallen one
  // in list order.
  if (Is(t, SkillsKind::RESURRECTION)) {
    for (auto& f : s.fighters)
      if (f.team == caster.team && !f.alive() && f.id != caster.id) {
        out.push_back(&f);
        break;
      }
    return out;
  }
  if (all) {
    // Equal flags select the right side: enemies for an enemy skill, otherwise the caster's own
    // team including the caster.
    for (auto& f : s.fighters)
      if (f.alive() && (f.team != caster.team) == enemy) out.push_back(&f);
    return out;
  }
  if (!enemy && Is(t, SkillsKind::REDIRECT_DAMAGE)) {
    // A guardian stands before the weakest other ally.
    Fighter* ward = nullptr;
    // Shares of health are compared by cross multiplying, which avoids a division: 30 of 100
    // against 20 of 50 becomes 1500 < 2000, so the first is weaker. On a tie the earlier ally is
    // kept.
    for (auto& f : s.fighters)
      if (f.alive() && f.team == caster.team && f.id != caster.id &&
          (ward == nullptr ||
           f.hp * static_cast<double>(ward->maxHP) < ward->hp * static_cast<double>(f.maxHP)))
        ward = &f;
    if (ward != nullptr) out.push_back(ward);
    return out;
  }
  if (!enemy) {
    // Heals go to the ally with the smallest share of health; everything else on oneself.
    Fighter* self = s.Find(caster.id);
    // The search starts from the caster, who keeps the heal when no ally is strictly worse off.
    if (Is(t, SkillsKind::HEAL)) {
      for (auto& f : s.fighters)
        if (f.alive() && f.team == caster.team && self != nullptr &&
            f.hp * static_cast<double>(self->maxHP) < self->hp * static_cast<double>(f.maxHP))
          self = &f;
    }
    if (self != nullptr) out.push_back(self);
    return out;
  }
  // A chosen target that has fallen or is not an enemy gives way to the caster's focus; if that
  // one has fallen too, the list stays empty and CastSkill reports a failure.
  Fighter* target = s.Find(chosenTarget);
  if (target == nullptr || !target->alive() || target->team == caster.team) {
    const auto f = s.focus.find(caster.id);
    target = f == s.focus.end() ? nullptr : s.Find(f->second);
  }
  if (target != nullptr && target->alive()) out.push_back(target);
  return out;
}

// One skill of one caster, with its results for every target.
void CastSkill(BattleState& s, Fighter& caster, FighterSkill& fs, const std::string& chosenTarget,
               BattleRandom& random) {
  const SkillTemplate& t = *fs.skill;
  const auto shown = BattleSkill(t, fs.level, t.maxCooldown);
  // A lasting effect shows its whole duration in the round it is cast (the screens tell a new
  // silence from one already in force by it).
  shown->duration = t.maxDuration;
  const auto result = [&shown]() {
    auto r = std::make_shared<velmora::SkillResult>();
    r->resultType = ResultType::DAMAGE;
    r->charactersSkill = shown;
    return r;
  };
  // CheckChoice does not test for stuns and cannot know what earlier casts of this round have
  // changed, so the conditions are tested here, just before the cost is taken.
  const bool stunned = Stunned(caster, s.round + 1);
  if (stunned || Silenced(caster, t) || caster.mp < t.manaCost) {
    // Held back (a stun, a silence that came this round, mana lost this round): no cost, the
    // skill stays ready.
    auto r = result();
    r->success = false;
    AddSkillResult(s, caster.id,
                   t.targetType == static_cast<int>(SkillsTarget::ENEMY)
                       ? (chosenTarget.empty() ? caster.id : chosenTarget)
                       : caster.id,
                   r);
    return;
  }
  // Cost and cooldown are charged before targets and chance are known, so a cast that finds nobody
  // or fails its roll is still paid for.
  caster.mp -= t.manaCost;
  // With maxCooldown 3 it is set to 4, drops to 3 as this round ends, and the skill is unavailable
  // for the next three rounds.
  fs.cooldown = t.maxCooldown + 1;  // counted down at the end of this round
  std::vector<Fighter*> targets = SkillTargets(s, caster, t, chosenTarget);
  if (targets.empty()) {
    auto r = result();
    r->success = false;
    AddSkillResult(s, caster.id, caster.id, r);
    return;
  }
  for (Fighter* target : targets) {
    auto r = result();
    r->success = random.Chance(t.chance);
    if (!r->success) {
      AddSkillResult(s, caster.id, target->id, r);
      continue;
    }
    const int amount = Round(Scaled(t.power, fs.level));
    switch (static_cast<SkillsKind>(t.kind)) {
      case SkillsKind::DAMAGE:
      case SkillsKind::LIFESTEAL: {
        const SkillHit hit = SkillDamage(caster, *target, t, fs.level, random);
        // Skills of type ALL count as physical here, so they meet the same shields as a strike.
        const Taken taken = TakeDamage(s, *target, &caster, hit.damage,
                                       t.damageType == static_cast<int>(DamageType::MAGIC)
                                           ? static_cast<int>(DamageType::MAGIC)
                                           : static_cast<int>(DamageType::PHYSICAL));
        r->resultType = hit.critical ? ResultType::CRITICAL : ResultType::DAMAGE;
        r->damage = taken.damage;
        r->returnDamage = taken.reflected;
        // A reflection inside TakeDamage may have felled the caster, who must not be healed back
        // to life.
        if (Is(t, SkillsKind::LIFESTEAL) && caster.alive()) {
          // Half the health really lost, rounded down, and no more than the caster is missing: 25
          // damage heals 12.
          r->heal = std::min(caster.maxHP - caster.hp, taken.damage / 2);
          caster.hp += r->heal;
        }
        break;
      }
      case SkillsKind::MANASTEAL: {
        const int drained = std::min(target->mp, amount);
        target->mp -= drained;
        const int gained = std::min(caster.maxMP - caster.mp, drained);
        caster.mp += gained;
        r->damage = drained;
        r->heal = gained;
        break;
      }
      case SkillsKind::MANA_BURN: {
        const int burned = std::min(target->mp, amount);
        target->mp -= burned;
        r->damage = burned;
        break;
      }
      case SkillsKind::HEAL: {
        // The caster's magic attack adds 30 percent of itself: amount 50 and magic attack 40 make
        // 62, cut to the health the target is missing.
        const int healed =
            std::min(target->maxHP - target->hp, Round(amount + 0.3 * Effective(caster).mattack));
        target->hp += healed;
        r->damage = healed;
        r->heal = healed;
        break;
      }
      case SkillsKind::MANA_RESTORE: {
        const int restored = std::min(target->maxMP - target->mp, amount);
        target->mp += restored;
        r->damage = restored;
        r->heal = restored;
        break;
      }
      case SkillsKind::RESURRECTION: {
        // Here the amount is a percentage of full health: 30 with a maxHP of 200 restores 60. The
        // result is at least 1, since EndOfRound treats 0 as fallen.
        target->hp = std::max(1, target->maxHP * amount / 100);
        target->effects.clear();
        r->heal = target->hp;
        r->damage = target->hp;
        break;
      }
      case SkillsKind::DESPELL: {
        const bool removeBuffs = t.targetType == static_cast<int>(SkillsTarget::ENEMY);
        // Searched from the back, so of the effects that qualify the one added last is removed,
        // and just that one.
        for (auto it = target->effects.rbegin(); it != target->effects.rend(); ++it) {
          if (!Dispellable(*it, removeBuffs)) continue;
          r->depeledSkill = EffectRecord(*it);
          // std::next(it).base() is the forward iterator to the same element; it.base() alone
          // would point one past it.
          target->effects.erase(std::next(it).base());
          break;
        }
        break;
      }
      case SkillsKind::PASSIVE:
        r->success = false;
        break;
      default:  // every lasting effect: stats, shields, reflection, guarding, stun, silence
        ApplyEffect(s, *target, caster, fs);
        break;
    }
    AddSkillResult(s, caster.id, target->id, r);
  }
}

Fighter* TargetOf(BattleState& s, const Fighter& f, const Choice* c) {
  if (c != nullptr && !c->target.empty()) {
    Fighter* t = s.Find(c->target);
    if (t != nullptr && t->alive() && t->team != f.team) return t;
  }
  const auto it = s.focus.find(f.id);
  Fighter* t = it == s.focus.end() ? nullptr : s.Find(it->second);
  return t != nullptr && t->alive() ? t : nullptr;
}

// The order fighters act in: first team's first, second team's first, first team's second ...
std::vector<std::size_t> ActingOrder(const BattleState& s) {
  std::vector<std::size_t> first, second, out;
  for (std::size_t i = 0; i < s.fighters.size(); ++i)
    (s.fighters[i].team == 1 ? first : second).push_back(i);
  // With A and B against X the order is A, X, B; the longer team finishes alone.
  for (std::size_t i = 0; i < std::max(first.size(), second.size()); ++i) {
    if (i < first.size()) out.push_back(first[i]);
    if (i < second.size()) out.push_back(second[i]);
  }
  return out;
}

void EndOfRound(BattleState& s) {
  const int round = s.round + 1;
  for (auto& f : s.fighters) {
    if (!f.alive()) continue;
    for (auto& e : f.effects) {
      // Health and mana over time.
      const bool up = Is(*e.skill, SkillsKind::UP_STAT);
      const bool down = Is(*e.skill, SkillsKind::DOWN_STAT);
      const int amount = e.power * e.stack;
      if ((up || down) && e.skill->stat == static_cast<int>(SkillStats::HP)) {
        if (up) {
          f.hp = std::min(f.maxHP, f.hp + amount);
        } else {
          Fighter* caster = s.Find(e.caster);
          TakeDamage(s, f, caster, amount, static_cast<int>(DamageType::MAGIC));
        }
      } else if ((up || down) && e.skill->stat == static_cast<int>(SkillStats::MP)) {
        f.mp = std::clamp(f.mp + (up ? amount : -amount), 0, f.maxMP);
      }
    }
    // Effects stamped with this round keep their full duration; potions drunk before it carry an
    // older stamp and lose one here.
    for (auto& e : f.effects)
      if (e.appliedRound < round) --e.duration;
    std::erase_if(f.effects, [](const Effect& e) { return e.duration <= 0; });
    for (auto& sk : f.skills)
      if (sk.cooldown > 0) --sk.cooldown;
    // Wisdom 12 restores 2 + 12 / 5 = 4 mana, the division being whole.
    f.mp = std::min(f.maxMP, f.mp + 2 + f.wisdom / 5);
  }
  // A second pass is needed because a guardian or a reflection may bring down a fighter whom the
  // first loop has already passed.
  for (auto& f : s.fighters) {
    if (f.hp <= 0) {
      f.hp = 0;
      f.effects.clear();
    }
  }
  s.round = round;
  MoveFocus(s);
  const bool first = s.TeamAlive(1);
  const bool second = s.TeamAlive(2);
  if (!first || !second) {
    s.finished = true;
    // Both teams down is a draw, written as 0, as is reaching kMaxRounds with both still standing.
    s.winnerTeam = first ? 1 : second ? 2 : 0;
  } else if (s.round >= kMaxRounds) {
    s.finished = true;
    s.winnerTeam = 0;
  }
}

}  // namespace

// ---- values ----

CombatValues Effective(const Fighter& f) {
  // Worked on a copy, so base stays unchanged and an expired effect leaves nothing to undo. Stat
  // effects count from the moment they are applied, even within the round of their casting.
  CombatValues v = f.base;
  for (const auto& sk : f.skills)
    if (IsType(*sk.skill, SkillsType::PASSIVE))
      Modify(v, sk.skill->stat, Scaled(sk.skill->power, sk.level));
  for (const auto& e : f.effects) {
    // The skill level is already in e.power, since ApplyEffect scaled it; the passives above are
    // scaled here instead.
    if (Is(*e.skill, SkillsKind::UP_STAT)) Modify(v, e.skill->stat, e.power * e.stack);
    if (Is(*e.skill, SkillsKind::DOWN_STAT)) Modify(v, e.skill->stat, -e.power * e.stack);
  }
  return v;
}

double ArmourAt(const Fighter& f, PartOfBody part) {
  const CombatValues v = Effective(f);
  // Armour debuffs may exceed the part's own armour, so the sum is floored at 0 and cannot turn
  // into a damage bonus.
  return std::max(0.0, f.partArmour[static_cast<std::size_t>(PartIndex(part))] + v.armor);
}

// ---- choices ----

std::optional<ChoiceError> CheckBlock(const Fighter& f, const std::vector<PartOfBody>& b) {
  if (static_cast<int>(b.size()) > f.blockLimit)
    return ChoiceError{400, "too_many_blocks",
                       f.shield ? "With a shield you may block two neighbouring parts."
                                : "Without a shield you may block one part."};
  if (b.size() == 2) {
    if (b[0] == b[1]) return ChoiceError{400, "same_block", "Block two different parts."};
    const int a = PartIndex(b[0]);
    const int c = PartIndex(b[1]);
    // Either order is accepted, and as PartAt wraps round, the last part and the first are
    // neighbours too.
    if (PartAt(a + 1) != b[1] && PartAt(c + 1) != b[0])
      return ChoiceError{400, "blocks_apart",
                         "A shield covers two neighbouring parts (for example HEAD and NECK)."};
  }
  return std::nullopt;
}

std::optional<ChoiceError> CheckHits(const Fighter& f, const std::vector<PartOfBody>& h) {
  // An empty list passes; ResolveRound then strikes one random part.
  if (static_cast<int>(h.size()) > f.hitLimit)
    return ChoiceError{400, "too_many_hits",
                       f.twoWeapons ? "With two weapons you may strike two parts."
                                    : "With one weapon you may strike one part."};
  return std::nullopt;
}

std::optional<ChoiceError> CheckChoice(const BattleState& s, const Fighter& f, const Choice& c) {
  if (!f.alive())
    return ChoiceError{409, "fallen", "Your hero has fallen in this battle; watch your team."};
  if (auto e = CheckBlock(f, c.block)) return e;
  if (auto e = CheckHits(f, c.hits)) return e;
  if (!c.target.empty()) {
    const Fighter* t = s.Find(c.target);
    // A fallen enemy passes this test; TargetOf and SkillTargets replace it by the focus.
    if (t == nullptr || t->team == f.team)
      return ChoiceError{400, "bad_target", "Strike a fighter of the other team."};
  }
  if (static_cast<int>(c.skills.size()) > kSkillsPerRound)
    return ChoiceError{400, "too_many_skills", "Only 2 skills per round."};
  int mana = 0;
  std::set<std::int64_t> seen;
  for (const auto id : c.skills) {
    const FighterSkill* fs = f.Skill(id);
    if (fs == nullptr)
      return ChoiceError{403, "not_your_skill",
                         "Skill " + std::to_string(id) + " is not one of your skills."};
    if (!seen.insert(id).second)
      return ChoiceError{400, "same_skill", "A skill can be used once per round."};
    if (IsType(*fs->skill, SkillsType::PASSIVE))
      return ChoiceError{400, "passive_skill", fs->skill->name + " works by itself."};
    if (fs->cooldown > 0)
      return ChoiceError{
          409, "cooldown",
          fs->skill->name + " is ready again in " + std::to_string(fs->cooldown) + " rounds."};
    if (Silenced(f, *fs->skill))
      return ChoiceError{409, "silenced",
                         "You are silenced: " + fs->skill->name + " cannot be used now."};
    mana += fs->skill->manaCost;
  }
  // Costs are summed over the whole choice: two skills of 30 each are refused with 50 mana, though
  // either alone would pass.
  if (mana > f.mp) return ChoiceError{409, "mana", "Not enough mana."};
  return std::nullopt;
}

namespace {

Choice RandomStrikes(const BattleState& s, const Fighter& f, BattleRandom& random, int hits) {
  Choice c;
  c.forced = true;
  const auto it = s.focus.find(f.id);
  if (it != s.focus.end()) c.target = it->second;
  // The strikes are drawn independently, so the same part may come up twice.
  for (int i = 0; i < hits; ++i) c.hits.push_back(PartAt(random.Below(kPartCount)));
  return c;
}

}  // namespace

Choice MonsterChoice(const BattleState& s, const Fighter& f, BattleRandom& random) {
  Choice c = RandomStrikes(s, f, random, f.hitLimit);
  const int first = random.Below(kPartCount);
  // The second part is the next one on the ring, which is what CheckBlock demands of a pair.
  c.block.push_back(PartAt(first));
  if (f.blockLimit > 1) c.block.push_back(PartAt(first + 1));
  // Each ready skill it can pay for, at even odds, up to the per-round number.
  int mana = 0;
  for (const auto& sk : f.skills) {
    if (static_cast<int>(c.skills.size()) == kSkillsPerRound) break;
    const SkillTemplate& t = *sk.skill;
    // The roll comes last, so no random number is drawn for a skill that is unusable or too dear;
    // mana already set aside for earlier picks counts.
    if (IsType(t, SkillsType::PASSIVE) || sk.cooldown > 0 || Silenced(f, t) ||
        mana + t.manaCost > f.mp || !random.Chance(50))
      continue;
    mana += t.manaCost;
    c.skills.push_back(t.id);
  }
  return c;
}

Choice AbsentChoice(const BattleState& s, const Fighter& f, BattleRandom& random) {
  // One random strike, with no block and no skills, even with two weapons.
  return RandomStrikes(s, f, random, 1);
}

// ---- strikes ----

velmora::InstantResult Strike(Fighter& attacker, Fighter& defender, PartOfBody part, bool blocked,
                              BattleState& s, BattleRandom& random) {
  // The order of the tests matters: evasion first, then the block, then a parry, and what passes
  // them all is a plain hit. Values are read once, before any damage of this strike.
  const CombatValues a = Effective(attacker);
  const CombatValues d = Effective(defender);
  velmora::InstantResult r;
  r.partOfBody = part;
  const double critChance = Clamp(5 + 2 * (a.critical - d.criticalReduction), 0, 50);
  const auto damageOf = [&random](const CombatValues& by, double armour) {
    armour = std::max(0.0, armour - by.armorReduction);
    return by.attack * random.Between(0.85, 1.15) * (1 - armour / (armour + 40));
  };
  // At least one point gets through, unless the striker has no attack at all.
  const auto atLeastOne = [](const CombatValues& by, double dmg) {
    return by.attack > 0 ? std::max(1, Round(dmg)) : std::max(0, Round(dmg));
  };
  const auto critPower = [](const CombatValues& by, const CombatValues& on) {
    return std::max(1.25, 1.5 + (by.criticalPower - on.criticalPowerReduction) / 100);
  };

  std::optional<ResultType> avoided;
  // Evasion 10 against accuracy 4 gives 5 + 3 * 6 = 23 percent, capped at 45. As it is rolled
  // before the block, a blocked part may also be dodged and countered.
  if (random.Chance(Clamp(5 + 3 * (d.evasion - a.accuracy), 0, 45))) {
    avoided = ResultType::EVASION;
  } else if (blocked) {
    if (!random.Chance(critChance)) {
      r.resultType = ResultType::BLOCK;
      return r;
    }
    // A critical strike breaks through the block with half its force.
    const double dmg = damageOf(a, ArmourAt(defender, part)) * critPower(a, d) * 0.5;
    r.resultType = ResultType::CRITICAL;
    r.damage = TakeDamage(s, defender, &attacker, atLeastOne(a, dmg),
                          static_cast<int>(DamageType::PHYSICAL))
                   .damage;
    return r;
  } else if (defender.hasWeapon && random.Chance(Clamp(2 * d.parry + 3, 0, 35))) {
    avoided = ResultType::PARRY;
  }
  if (avoided) {
    // Either way of avoiding opens the counter, at half force, on a random part of the attacker
    // and without a critical roll.
    if (random.Chance(Clamp(10 + 3 * d.counterattack, 0, 60))) {
      const PartOfBody at = PartAt(random.Below(kPartCount));
      const double dmg = damageOf(d, ArmourAt(attacker, at)) * 0.5;
      // With this result the damage is the attacker's loss, not the defender's.
      r.resultType = ResultType::COUNTERATTACK;
      r.damage = TakeDamage(s, attacker, &defender, atLeastOne(d, dmg),
                            static_cast<int>(DamageType::PHYSICAL))
                     .damage;
      return r;
    }
    r.resultType = *avoided;
    return r;
  }
  double dmg = damageOf(a, ArmourAt(defender, part));
  r.resultType = ResultType::DAMAGE;
  if (random.Chance(critChance)) {
    r.resultType = ResultType::CRITICAL;
    dmg *= critPower(a, d);
  }
  r.damage =
      TakeDamage(s, defender, &attacker, atLeastOne(a, dmg), static_cast<int>(DamageType::PHYSICAL))
          .damage;
  return r;
}

// ---- the round ----

void MoveFocus(BattleState& s) {
  for (const auto& f : s.fighters) {
    const auto it = s.focus.find(f.id);
    const Fighter* current = it == s.focus.end() ? nullptr : s.Find(it->second);
    // A living enemy in focus is kept; otherwise the first living enemy in list order takes its
    // place.
    if (current != nullptr && current->alive() && current->team != f.team) continue;
    const Fighter* next = nullptr;
    for (const auto& e : s.fighters)
      if (e.team != f.team && e.alive()) {
        next = &e;
        break;
      }
    if (next != nullptr) {
      s.focus[f.id] = next->id;
    } else if (current == nullptr) {
      // Nobody left to face: keep pointing at the first enemy.
      for (const auto& e : s.fighters)
        if (e.team != f.team) {
          s.focus[f.id] = e.id;
          break;
        }
    }
  }
}

void ResolveRound(BattleState& s, const Choices& choices) {
  if (s.finished) return;
  // All rolls of the round come from this one generator, seeded by battle and round, so changing
  // the order of steps changes which roll each one gets.
  BattleRandom random = BattleRandom::ForRound(s.seed, s.round, 1);
  s.lastChoices = choices;
  s.lastResults.emplace();
  const int round = s.round + 1;
  const std::vector<std::size_t> order = ActingOrder(s);
  const auto choiceOf = [&choices](const Fighter& f) -> const Choice* {
    const auto it = choices.find(f.id);
    return it == choices.end() ? nullptr : &it->second;
  };

  // Skills first.
  for (const std::size_t i : order) {
    Fighter& f = s.fighters[i];
    const Choice* c = choiceOf(f);
    if (c == nullptr) continue;
    for (const auto id : c->skills) {
      // An earlier cast, or a reflection of its own, may have felled the fighter; the remaining
      // skills are then dropped.
      if (!f.alive()) break;
      FighterSkill* fs = f.Skill(id);
      if (fs == nullptr || fs->cooldown > 0) continue;
      CastSkill(s, f, *fs, c->target, random);
    }
  }

  // Then the strikes: every fighter standing after the skills strikes, all at once, so two
  // fighters may fell each other.
  std::vector<std::size_t> strikers;
  // The list is fixed before the first strike, which is what lets a fighter felled by a strike
  // still land its own.
  for (const std::size_t i : order)
    if (s.fighters[i].alive() && !Stunned(s.fighters[i], round)) strikers.push_back(i);
  for (const std::size_t i : strikers) {
    Fighter& f = s.fighters[i];
    const Choice* c = choiceOf(f);
    Fighter* target = TargetOf(s, f, c);
    // The target is looked up when the striker's turn comes, so a fighter whose target has just
    // fallen turns to the focus, and without a living one does nothing.
    if (target == nullptr) continue;
    std::vector<PartOfBody> hits;
    if (c != nullptr) hits = c->hits;
    if (hits.empty()) hits.push_back(PartAt(random.Below(kPartCount)));
    const Choice* defence = choiceOf(*target);
    for (const PartOfBody p : hits) {
      // A block is not used up: it is tested again for each strike on that part during the round.
      const bool blocked =
          defence != nullptr &&
          std::find(defence->block.begin(), defence->block.end(), p) != defence->block.end();
      AddInstant(s, f.id, target->id, Strike(f, *target, p, blocked, s, random));
    }
  }
  // This advances s.round, so it must come last; the effect stamps and stun tests above count on
  // the old value.
  EndOfRound(s);
}

}  // namespace realm::game
