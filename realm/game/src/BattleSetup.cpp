/*
 * Turns character records and monster templates into the fighters of a battle, and turns a
 * battle's state back into the records that clients receive. A monster first becomes a character
 * record in MonsterCharacter, so heroes and monsters share MakeFighter; StartBattle then joins two
 * teams into one state. On the way out, BattleRecord walks that state and builds each fighter's
 * record with CurrentRecord. Gain stands apart and works out level and points from experience.
 * Fighters point into the skill catalogue, which therefore has to outlive them.
 */
#include "realm/game/BattleSetup.h"

#include <memory>

#include "realm/game/BattleEngine.h"

namespace realm::game {

using velmora::Ptr;

// The number n keeps copies of one monster apart: the second monster 7 of a battle gets the
// account id npc-7-2, which MakeFighter then uses as the fighter's id.
velmora::VelmoraCharacter MonsterCharacter(const Monster& m, int n, const SkillCatalog& skills) {
  velmora::VelmoraCharacter c;
  c.Id = m.id;
  c.accountId = "npc-" + std::to_string(m.id) + "-" + std::to_string(n);
  c.avatarId = m.avatarId;
  c.name = m.name;
  c.lvl = m.lvl;
  c.maxHP = c.HP = m.maxHP;
  c.maxMP = c.MP = m.maxMP;
  c.Type = static_cast<velmora::NpcType>(m.type);
  const auto& s = m.stats;
  c.Strength = s[0];
  c.Agility = s[1];
  c.Intuition = s[2];
  c.Wisdom = s[3];
  c.Vitality = s[4];
  c.Intelligence = s[5];
  c.Attack = s[0] + 2.0 * m.lvl;
  c.Mattack = s[5] + 2.0 * m.lvl;
  // Adding 0.5 before the cast rounds to the nearest whole number: level 3 gives 4.5 + 0.5 = 5,
  // and level 4 gives 6.5, which is cut to 6.
  c.Armor = static_cast<std::int64_t>(1.5 * m.lvl + 0.5);
  c.Block = 0;
  c.Evasion = s[1] * 0.5;
  c.Accuracy = (s[1] + s[2]) * 0.5;
  c.Critical = s[2] * 0.5;
  c.Counterattack = s[0] / 5.0;
  c.Parry = s[1] / 4.0;
  c.Mcritical = s[3] * 0.5;
  c.Marmor = static_cast<double>(m.lvl);
  std::vector<Ptr<velmora::Skill>> known;
  // Ids that the catalogue lacks are passed over, so a monster may end up with fewer skills than
  // its template lists.
  for (const auto id : m.skills)
    if (const SkillTemplate* t = skills.Find(id)) known.push_back(BattleSkill(*t, 1, 0));
  c.CharactersSkill = std::move(known);
  return c;
}

namespace {

double Value(const std::optional<double>& v) {
  return v.value_or(0);
}

double ArmourOf(const Ptr<velmora::Item>& item) {
  return item ? item->armor : 0;
}

// Whatever is held and is not a shield counts as a weapon; an empty hand does not.
bool IsWeapon(const Ptr<velmora::Item>& item) {
  return item && item->kind != velmora::KindType::SHIELD;
}

}  // namespace

Fighter MakeFighter(const SkillCatalog& skills, const velmora::VelmoraCharacter& record, int team,
                    bool monster) {
  Fighter f;
  f.id = record.accountId.value_or("");
  f.team = team;
  f.monster = monster;
  f.look = record;
  f.look.consumablesItems.reset();
  f.look.friends.reset();
  // The maxima are settled first because std::clamp needs a lower bound that is not above the
  // upper one. A record with maxHP 0 still gives a fighter with maxHP 1.
  f.maxHP = std::max(1, record.maxHP);
  f.maxMP = std::max(0, record.maxMP);
  f.hp = std::clamp(record.HP, 0, f.maxHP);
  f.mp = std::clamp(record.MP, 0, f.maxMP);
  f.lvl = record.lvl;
  f.wisdom = record.Wisdom.value_or(0);
  CombatValues& v = f.base;
  v.attack = Value(record.Attack);
  v.mattack = Value(record.Mattack);
  v.block = static_cast<double>(record.Block.value_or(0));
  v.evasion = Value(record.Evasion);
  v.accuracy = Value(record.Accuracy);
  v.critical = Value(record.Critical);
  v.criticalPower = Value(record.CriticalPower);
  v.criticalReduction = Value(record.CriticalReduction);
  v.criticalPowerReduction = Value(record.CriticalPowerReduction);
  v.armorReduction = Value(record.Armorreduction);
  v.counterattack = Value(record.Counterattack);
  v.parry = Value(record.Parry);
  v.mcritical = Value(record.Mcritical);
  v.mcriticalPower = Value(record.Mcriticalpower);
  v.marmor = Value(record.Marmor);

  const double total = static_cast<double>(record.Armor.value_or(0));
  if (const auto& e = record.equipmentCharacter) {
    // Armour covers its own part; what is worn elsewhere (shield, gloves, rings) adds a fifth
    // of its armour to every part.
    const double parts[kPartCount] = {ArmourOf(e->head_item), ArmourOf(e->neck_item),
                                      ArmourOf(e->chest_item), ArmourOf(e->waist_item),
                                      ArmourOf(e->feet_item) + ArmourOf(e->boots_item)};
    double covered = 0;
    for (double p : parts) covered += p;
    // With a total of 50 and parts of 10, 0, 20, 0 and 10, there is 10 left over, so each part
    // gains 2 and they become 12, 2, 22, 2 and 12. The bound of 0 keeps a total below the worn sum
    // from lowering the parts.
    const double general = std::max(0.0, total - covered) / kPartCount;
    for (int i = 0; i < kPartCount; ++i)
      f.partArmour[static_cast<std::size_t>(i)] = parts[i] + general;
    const bool left = e->left_hand_item != nullptr;
    f.shield = left && e->left_hand_item->kind == velmora::KindType::SHIELD;
    f.hasWeapon =
        IsWeapon(e->right_hand_item) || e->two_hand != nullptr || IsWeapon(e->left_hand_item);
    // A two-handed weapon does not count here: the right hand must hold something and the left
    // hand a weapon.
    f.twoWeapons = e->right_hand_item != nullptr && IsWeapon(e->left_hand_item);
  } else {
    // With no equipment to tell the parts apart, the full armour guards each of them, and only a
    // monster counts as armed.
    f.partArmour.fill(total);
    f.hasWeapon = monster;
  }
  f.blockLimit = f.shield ? 2 : 1;
  // The condition groups as (two weapons or a boss) ? 2 : 1, so a boss gets the higher limit even
  // with one weapon or none.
  f.hitLimit = f.twoWeapons || (monster && record.Type == velmora::NpcType::BOSS) ? 2 : 1;

  if (record.CharactersSkill) {
    for (const auto& s : *record.CharactersSkill) {
      if (!s) continue;
      const SkillTemplate* t = skills.Find(s->baseSkillId != 0 ? s->baseSkillId : s->id);
      if (t == nullptr) continue;
      f.skills.push_back({t, std::max(1, s->level.value_or(1)), std::max(0, s->cooldown)});
    }
  }
  return f;
}

// The team number comes from the list a fighter stands in and replaces whatever number it carried.
BattleState StartBattle(std::string id, std::uint64_t seed, velmora::BattleType type,
                        std::int64_t locationId, std::vector<Fighter> first,
                        std::vector<Fighter> second) {
  BattleState s;
  s.id = std::move(id);
  s.seed = seed;
  s.type = type;
  s.locationId = locationId;
  for (auto& f : first) {
    f.team = 1;
    s.fighters.push_back(std::move(f));
  }
  for (auto& f : second) {
    f.team = 2;
    s.fighters.push_back(std::move(f));
  }
  MoveFocus(s);
  // If a side has nobody alive at the start, the battle is over before its first round. The other
  // side wins, or winnerTeam is 0 when neither side has anyone alive.
  if (!s.TeamAlive(1) || !s.TeamAlive(2)) {
    s.finished = true;
    s.winnerTeam = s.TeamAlive(1) ? 1 : s.TeamAlive(2) ? 2 : 0;
  }
  return s;
}

// Experience is a running total that a new level does not reduce, so one gain can pass several
// levels. If level 1 needs 100 and level 2 needs 250, a hero of level 1 with 90 who gains 170 has
// 260 and reaches level 3, with the points of levels 2 and 3 added. A nextLevelExp of 0 or the end
// of the table stops the climb, and a negative gain counts as 0.
Progress Gain(const Content& content, int lvl, int exp, int points, int gained) {
  Progress p{lvl, exp + std::max(0, gained), points, false};
  while (p.lvl < static_cast<int>(content.levels.size()) && content.Level(p.lvl).nextLevelExp > 0 &&
         p.exp >= content.Level(p.lvl).nextLevelExp) {
    ++p.lvl;
    p.points += content.Level(p.lvl).points;
    p.levelled = true;
  }
  return p;
}

// Works on a copy of look, so the battle state stays untouched. The skills are rebuilt to show the
// battle's present cooldowns instead of those it began with.
Ptr<velmora::VelmoraCharacter> CurrentRecord(const Fighter& f) {
  auto c = std::make_shared<velmora::VelmoraCharacter>(f.look);
  // What a fighter wears stays with its own hero record; the battle shows only its numbers.
  c->equipmentCharacter.reset();
  c->HP = f.hp;
  c->MP = f.mp;
  c->maxHP = f.maxHP;
  c->maxMP = f.maxMP;
  std::vector<Ptr<velmora::Skill>> skills;
  for (const auto& s : f.skills) skills.push_back(BattleSkill(*s.skill, s.level, s.cooldown));
  c->CharactersSkill = std::move(skills);
  return c;
}

velmora::Battle BattleRecord(const BattleState& s, const std::string& timer,
                             const std::function<Readiness(const Fighter&)>& readiness,
                             const std::map<std::string, int>* experience) {
  velmora::Battle b;
  b.id = s.id;
  b.battleType = s.type;
  b.timer = timer;
  b.round = s.round;
  b.isFinished = s.finished;
  b.winnerTeam = s.winnerTeam;
  b.canDelete = s.finished;
  auto info = std::make_shared<velmora::RoundInfo>();
  // These maps must exist before the loop over the fighters dereferences them.
  info->firstTeamReady.emplace();
  info->secondTeamReady.emplace();
  b.firstTeam.emplace();
  b.secondTeam.emplace();
  b.firstTeamfocus.emplace();
  b.secondTeamfocus.emplace();
  b.buffs.emplace();
  for (const auto& f : s.fighters) {
    const bool first = f.team == 1;
    (first ? *b.firstTeam : *b.secondTeam).AppendNew(f.id, CurrentRecord(f));
    const Readiness r = readiness(f);
    (first ? *info->firstTeamReady : *info->secondTeamReady)
        .AppendNew(f.id, std::make_shared<velmora::ReadinessOfPlayers>(
                             velmora::ReadinessOfPlayers{r.ready, r.animationFinished}));
    const auto focus = s.focus.find(f.id);
    (first ? *b.firstTeamfocus : *b.secondTeamfocus)
        .AppendNew(f.id, focus == s.focus.end() ? velmora::NullableString{} : focus->second);
    std::vector<Ptr<velmora::Skill>> effects;
    for (const auto& e : f.effects) {
      auto sk = BattleSkill(*e.skill, 1, 0);
      sk->accountId = e.caster;
      sk->duration = e.duration;
      sk->stack = e.stack;
      sk->power = e.power;
      effects.push_back(std::move(sk));
    }
    b.buffs->AppendNew(f.id, std::move(effects));
  }
  if (experience != nullptr) {
    info->playersBattleStatistics.emplace();
    for (const auto& f : s.fighters) {
      const auto xp = experience->find(f.id);
      info->playersBattleStatistics->AppendNew(
          f.id, std::make_shared<velmora::BattleStatistics>(velmora::BattleStatistics{
                    std::to_string(f.damageDealt),
                    std::to_string(xp == experience->end() ? 0 : xp->second)}));
    }
  }
  b.roundInfo = info;
  // Before the first round there are no choices to show, so the round maps stay unset.
  if (s.round > 0) {
    b.roundDefense.emplace();
    b.roundInstant.emplace();
    b.roundUseSkills.emplace();
    for (const auto& [who, c] : s.lastChoices) {
      b.roundDefense->AppendNew(who, c.block);
      auto inst = std::make_shared<velmora::RoundInstant>();
      inst->hitEnemy.emplace();
      // A fighter without a target still gets an entry, with an empty hitEnemy map.
      if (!c.target.empty()) inst->hitEnemy->AppendNew(c.target, c.hits);
      b.roundInstant->AppendNew(who, inst);
      std::vector<Ptr<velmora::Skill>> used;
      if (const Fighter* f = s.Find(who))
        for (const auto id : c.skills)
          if (const FighterSkill* fs = f->Skill(id))
            used.push_back(BattleSkill(*fs->skill, fs->level, fs->cooldown));
      b.roundUseSkills->AppendNew(who, std::move(used));
    }
    b.roundResults = s.lastResults;
  }
  return b;
}

}  // namespace realm::game
