// A realistic end-of-round battle of two teams of five, shared by the codec tests and benchmarks.
#pragma once

#include <string>

#include "protocol/Records.h"

namespace velmora::sample {

// Builds an equipped item whose varying fields are all computed from id, so equal ids give equal
// items. For id 1021, strength is 6, agility 1, quality 1, kind 1, price 1141, and the odd id
// selects CRYSTAL.
inline Ptr<Item> MakeItem(int id, ItemType slot) {
  auto item = std::make_shared<Item>();
  item->id = id;
  item->name = "Item of the north wind #" + std::to_string(id);
  item->strength = id % 7;
  item->agility = id % 5;
  item->vitality = 3;
  item->itemType = slot;
  // The remainder keeps the cast between 0 and 4, and the one for kind between 0 and 14. This
  // relies on id not being negative, because the remainder would then be negative too.
  item->quality = static_cast<QualityType>(id % 5);
  item->kind = static_cast<KindType>(id % 15);
  item->inventorycell = -1;
  item->count = 1;
  item->price = 120 + id;
  item->buy_price = 150 + id;
  item->sell_price = 60 + id;
  item->currencyType = id % 2 ? CurrencyType::CRYSTAL : CurrencyType::GOLD;
  item->equipped = true;
  item->base_item_id = 9007199254740993LL - id;  // above the exact range of a double
  item->attack = 12.5 + id;
  item->armor = 0.1 * id;
  // One third has no finite decimal form and 1e-7 is very small, so these two fields exercise how
  // a codec writes and reads fractions.
  item->critical = 1.0 / 3.0;
  item->evasion = 1e-7;
  item->lvl = 10;
  item->req_strength = 14;
  return item;
}

// Only the two ids and the owner depend on the arguments; the other fields are fixed. For id 7003,
// baseSkillId becomes 8003.
inline Ptr<Skill> MakeSkill(std::int64_t id, const std::string& owner) {
  auto skill = std::make_shared<Skill>();
  skill->id = id;
  skill->accountId = owner;
  skill->baseSkillId = 1000 + id;
  skill->name = "Frost lance";
  // The quotes and the line break have to be escaped in JSON, which makes this string a check on
  // escaping as well as on plain text.
  skill->description = "Deals \"cold\" damage\nand slows the target.";
  skill->iconId = 77;
  skill->level = 2;
  skill->reqLevel = 8;
  skill->Branch = 1;
  skill->stat = SkillStats::M_ATTACK;
  skill->type = SkillsType::DEBUFF;
  skill->kind = SkillsKind::DAMAGE;
  skill->aoe = SkillsAOE::ONE;
  skill->targetType = SkillsTarget::ENEMY;
  skill->damageType = DamageType::MAGIC;
  skill->cooldown = 1;
  skill->maxCooldown = 3;
  skill->duration = 2;
  skill->maxDuration = 2;
  skill->canBeDispelled = true;
  skill->active = true;
  skill->chance = 35;
  skill->stack = 1;
  skill->power = 12;
  skill->maxStack = 3;
  skill->rate = 1.25;
  skill->manaCost = 40;
  skill->maxUpgradeCount = 5;
  skill->learnCost = 300;
  skill->animationIdOnPlayer = 4;
  skill->animationIdOnEnemy = 9;
  skill->skillSound = 2;
  // The member shares its name with the enumeration. On the right-hand side the name still means
  // the enumeration, because this is a free function and the member is reached only through the
  // pointer.
  skill->CurrencyType = CurrencyType::GOLD;
  return skill;
}

// Makes two linked records: a base that describes the consumable, and an owned stack of two that
// points at it. Their ids differ by 500, so id 9500 gives base id 10000.
inline Ptr<ConsumablesItems> MakeConsumables(std::int64_t id, const std::string& owner) {
  auto base = std::make_shared<ConsumablesBase>();
  base->id = 500 + id;
  base->qualityType = QualityType::MAGIC;
  base->consumablesType = ConsumablesType::KEY;
  base->description = "Opens a chest";
  base->iconId = 3;
  auto items = std::make_shared<ConsumablesItems>();
  items->id = id;
  items->accountId = owner;
  items->consumablesBase = base;
  items->count = 2;
  return items;
}

// Builds one fully equipped fighter. MakeBattle calls it with team 1 or 2 and index 0 to 4, and
// the account id, item ids and skill ids all follow from that pair.
inline Ptr<VelmoraCharacter> MakeFighter(int team, int index) {
  auto c = std::make_shared<VelmoraCharacter>();
  // The middle number counts down as index goes up: index 0 gives acc-1-9-Xq7Lm2 and index 4 gives
  // acc-1-5-Xq7Lm2. Fighters are therefore added in descending key order, and a container that
  // sorted its keys would show a different order.
  std::string account = "acc-" + std::to_string(team) + "-" + std::to_string(9 - index) + "-Xq7Lm2";
  c->Id = team * 100 + index;
  c->accountId = account;
  c->avatarId = index + 1;
  c->name = "Fighter " + std::to_string(team) + "." + std::to_string(index);
  c->lvl = 10 + index;
  c->maxHP = 850;
  c->maxMP = 300;
  c->HP = 420 - index;
  c->MP = 120;
  c->Exp = 15230;
  c->Points = 2;
  c->onBattle = true;
  c->battleId = "battle-7f3a";
  // Reads c->lvl, so it has to come after the line that sets it.
  c->level = std::make_shared<Level>(Level{c->lvl, 20000});
  c->Strength = 14;
  c->Agility = 9;
  c->Intuition = 7;
  c->Wisdom = 5;
  c->Vitality = 12;
  c->Intelligence = 6;
  c->Attack = 45.5;
  c->Mattack = 12.25;
  c->Armor = 120;
  c->Block = 15;
  c->CriticalReduction = 2.5;
  c->Evasion = 7.75;
  c->Critical = 11.0;
  c->Parry = 3.5;
  auto gear = std::make_shared<EquipmentCharacter>();
  gear->id = "eq-" + account;
  // Each fighter gets a block of 20 ids. Team 2, index 3 starts at 2060: items take 2061 to 2069
  // and skills 2060 to 2063. The two kinds of record may share numbers, but no two fighters' gear
  // does. Adding more than 19 items would run into the next fighter's block.
  int base = team * 1000 + index * 20;
  gear->head_item = MakeItem(base + 1, ItemType::HELMET);
  gear->neck_item = MakeItem(base + 2, ItemType::NECK);
  gear->chest_item = MakeItem(base + 3, ItemType::CHEST);
  gear->waist_item = MakeItem(base + 4, ItemType::WEIST);
  gear->feet_item = MakeItem(base + 5, ItemType::FEET);
  gear->boots_item = MakeItem(base + 6, ItemType::BOOTS);
  gear->gloves_item = MakeItem(base + 7, ItemType::GLOVES);
  gear->right_hand_item = MakeItem(base + 8, ItemType::RIGHT_HAND);
  gear->left_hand_ring_item = MakeItem(base + 9, ItemType::LEFT_HAND_RING);
  c->equipmentCharacter = gear;
  c->goldCount = 5400;
  c->crystals = 12;
  c->inventorysize = 40;
  c->arenaRating = 1350;
  c->skillsBranch = 1;
  c->premium = std::make_shared<Premium>(Premium{"pr-" + account, true, 4321});
  c->arenaLeague = ArenaLeague::SILVER;
  c->skinSounds = std::make_shared<SkinSound>(SkinSound{1, 2, 3, 4, 5});
  // The list needs a value before push_back can reach it through the arrow; emplace() supplies an
  // empty one. The consumables below follow the same pattern.
  c->CharactersSkill.emplace();
  for (int s = 0; s < 4; ++s) c->CharactersSkill->push_back(MakeSkill(base + s, account));
  c->consumablesItems.emplace();
  c->consumablesItems->push_back(MakeConsumables(base, account));
  return c;
}

// Builds the same battle on every call, since nothing depends on a clock or on random numbers. It
// works in two passes: the first creates the ten fighters and collects their account ids, the
// second fills the per-player maps, which need the ids of the opposing team.
inline Battle MakeBattle() {
  Battle b;
  b.id = "battle-7f3a";
  b.battleType = BattleType::FIVE_TO_FIVE;
  b.timer = "00:27";
  b.round = 6;
  b.isFinished = true;
  b.winnerTeam = 2;
  b.canDelete = true;
  // These fields must hold a value before the loops below dereference them to call Set.
  b.firstTeam.emplace();
  b.secondTeam.emplace();
  b.roundDefense.emplace();
  b.roundInstant.emplace();
  b.roundUseSkills.emplace();
  b.buffs.emplace();
  b.roundResults.emplace();
  b.firstTeamfocus.emplace();
  b.secondTeamfocus.emplace();
  b.itemDrop.emplace();
  b.goldDrop.emplace();
  b.consumablesDrop.emplace();
  auto info = std::make_shared<RoundInfo>();
  info->firstTeamReady.emplace();
  info->secondTeamReady.emplace();
  info->playersBattleStatistics.emplace();

  // Indexed directly by team number, so slot 0 stays empty.
  std::vector<std::string> ids[3];
  for (int team = 1; team <= 2; ++team) {
    for (int i = 0; i < 5; ++i) {
      auto fighter = MakeFighter(team, i);
      ids[team].push_back(*fighter->accountId);
      (team == 1 ? *b.firstTeam : *b.secondTeam).Set(*fighter->accountId, fighter);
    }
  }
  for (int team = 1; team <= 2; ++team) {
    // 3 - team swaps the sides: 1 becomes 2 and 2 becomes 1. Fighters are then paired by position,
    // so acc-1-9-Xq7Lm2 and acc-2-9-Xq7Lm2 target each other.
    const auto& enemies = ids[3 - team];
    for (int i = 0; i < 5; ++i) {
      const std::string& id = ids[team][i];
      const std::string& enemy = enemies[i];
      b.roundDefense->Set(id, std::vector{PartOfBody::HEAD, PartOfBody::CHEST});
      auto instant = std::make_shared<RoundInstant>();
      instant->hitEnemy.emplace();
      instant->hitEnemy->Set(enemy, std::vector{PartOfBody::BELT, PartOfBody::LEGS});
      b.roundInstant->Set(id, instant);
      // Skill ids depend on i alone, so both teams use 7000 to 7004 and only the owner tells them
      // apart. The skill result further down is built from the same id and owner, so it matches
      // the skill used here.
      b.roundUseSkills->Set(id, std::vector{MakeSkill(7000 + i, id)});
      b.buffs->Set(id, std::vector{MakeSkill(8000 + i, id), MakeSkill(8100 + i, id)});

      auto result = std::make_shared<RoundResult>();
      result->instantResults.emplace();
      // The two results answer the two strikes in hitEnemy: BELT lands for 57 and LEGS is blocked
      // for 0. Change the body parts in both places together.
      auto hit = std::make_shared<InstantResult>(
          InstantResult{PartOfBody::BELT, ResultType::CRITICAL, 57});
      auto block =
          std::make_shared<InstantResult>(InstantResult{PartOfBody::LEGS, ResultType::BLOCK, 0});
      result->instantResults->Set(enemy, std::vector{hit, block});
      result->skillsResults.emplace();
      auto skillResult = std::make_shared<SkillResult>();
      skillResult->resultType = ResultType::DAMAGE;
      skillResult->damage = 33;
      skillResult->success = true;
      skillResult->charactersSkill = MakeSkill(7000 + i, id);
      result->skillsResults->Set(enemy, std::vector{skillResult});
      b.roundResults->Set(id, result);

      (team == 1 ? *b.firstTeamfocus : *b.secondTeamfocus).Set(id, enemy);
      (team == 1 ? *info->firstTeamReady : *info->secondTeamReady)
          .Set(id, std::make_shared<ReadinessOfPlayers>(ReadinessOfPlayers{true, i % 2 == 0}));
      info->playersBattleStatistics->Set(
          id, std::make_shared<BattleStatistics>(BattleStatistics{"1530", "240"}));
      // Drop ids also repeat across teams: the first fighter of each side receives item 9000.
      b.itemDrop->Set(id, std::vector{MakeItem(9000 + i, ItemType::GLOVES)});
      b.goldDrop->Set(id, 100 + i);
      b.consumablesDrop->Set(id, std::vector{MakeConsumables(9500 + i, id)});
    }
  }
  b.roundInfo = info;
  return b;
}

}  // namespace velmora::sample
