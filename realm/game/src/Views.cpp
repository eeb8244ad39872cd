/*
 * Turns stored rows and game content into the velmora objects that are sent to clients. MakeItem
 * is the shared step: MakeItems calls it for a list of owned items, and MakeCharacter calls it for
 * each worn item it places in the equipment record. The functions keep no state and write nothing
 * back, so each call reflects just the rows passed in. Stats and combat bonuses travel as plain
 * arrays, and their index order is the contract that ties these functions together.
 */
#include "realm/game/Views.h"

#include "realm/game/ArenaRules.h"

#include <algorithm>
#include <memory>

namespace realm::game {

using velmora::Ptr;

// With owned null this describes the bare template: the id is the template's, the count is 1, the
// cell is -1 and equipped is false. With owned set, id is that of the owned copy, and base_item_id
// still leads back to the template.
Ptr<velmora::Item> MakeItem(const ItemTemplate& t, const OwnedItem* owned) {
  auto it = std::make_shared<velmora::Item>();
  it->id = static_cast<std::int32_t>(owned ? owned->id : t.id);
  it->name = t.name;
  it->strength = t.bonus[0];
  it->agility = t.bonus[1];
  it->intuition = t.bonus[2];
  it->wisdom = t.bonus[3];
  it->vitality = t.bonus[4];
  it->intelligence = t.bonus[5];
  it->itemType = static_cast<velmora::ItemType>(t.itemType);
  it->quality = static_cast<velmora::QualityType>(t.quality);
  it->kind = static_cast<velmora::KindType>(t.kind);
  // A cell is given only for an item lying in the bag. A worn item gets -1 even if its row still
  // holds a cell number, so a client does not draw it twice.
  it->inventorycell = owned && !owned->equipped ? owned->cell : -1;
  it->count = owned ? owned->count : 1;
  it->price = t.price;
  it->buy_price = t.buyPrice;
  it->sell_price = t.sellPrice;
  it->currencyType = static_cast<velmora::CurrencyType>(t.currency);
  it->equipped = owned && owned->equipped;
  it->base_item_id = t.id;
  // The order of these 19 pointers gives each index of t.combat its meaning, and MakeCharacter
  // reads its sums by the same indices: 2 is attack, 4 is armor, 18 is renewalskills. Insert or
  // move an entry here and the indices there must change too.
  double* combat[] = {&it->maxHp,
                      &it->maxMp,
                      &it->attack,
                      &it->mattack,
                      &it->armor,
                      &it->block,
                      &it->criticalReduction,
                      &it->criticalPowerReduction,
                      &it->armorreduction,
                      &it->evasion,
                      &it->accuracy,
                      &it->critical,
                      &it->criticalPower,
                      &it->counterattack,
                      &it->parry,
                      &it->mcritical,
                      &it->mcriticalpower,
                      &it->marmor,
                      &it->renewalskills};
  // The loop is bounded by the template's array, not by the pointer list, so t.combat must not
  // grow past 19 entries without a new pointer above.
  for (std::size_t i = 0; i < t.combat.size(); ++i) *combat[i] = t.combat[i];
  it->lvl = t.lvl;
  it->req_strength = t.requirement[0];
  it->req_agility = t.requirement[1];
  it->req_intuition = t.requirement[2];
  it->req_wisdom = t.requirement[3];
  it->req_vitality = t.requirement[4];
  it->req_intelligence = t.requirement[5];
  return it;
}

// Items whose template is no longer in the content are skipped, so the result can be shorter than
// the input and positions in the two lists need not match.
std::vector<Ptr<velmora::Item>> MakeItems(const Content& content,
                                          const std::vector<OwnedItem>& items) {
  std::vector<Ptr<velmora::Item>> out;
  for (const auto& owned : items)
    if (const ItemTemplate* t = content.Item(owned.templateId)) out.push_back(MakeItem(*t, &owned));
  return out;
}

namespace {

// The slot of the character's equipment record that shows an item of this type.
Ptr<velmora::Item>& Slot(velmora::EquipmentCharacter& e, velmora::ItemType type) {
  using T = velmora::ItemType;
  // The result is a reference into e, which lets the caller assign the item straight into its
  // slot.
  switch (type) {
    case T::HELMET:
      return e.head_item;
    case T::NECK:
      return e.neck_item;
    case T::CHEST:
      return e.chest_item;
    case T::WEIST:
      return e.waist_item;
    case T::FEET:
      return e.feet_item;
    case T::BOOTS:
      return e.boots_item;
    case T::GLOVES:
      return e.gloves_item;
    case T::LEFT_HAND:
      return e.left_hand_item;
    case T::RIGHT_HAND:
      return e.right_hand_item;
    case T::TWO_HAND:
      return e.two_hand;
    case T::LEFT_HAND_RING:
      return e.left_hand_ring_item;
    case T::RIGHT_HAND_RING:
      return e.right_hand_ring_item;
    case T::CONSUMABLE:  // never worn (the bag refuses it)
      break;
  }
  // Some reference has to be returned on every path, so CONSUMABLE and a number outside the enum
  // both end here.
  return e.two_hand;
}

}  // namespace

// Takes the hero row plus the owned items and the (id, count) pairs of consumables, and works out
// the displayed stats afresh on each call. The stored row supplies current values such as hp,
// while the maxima are derived from level, stats and worn items.
velmora::VelmoraCharacter MakeCharacter(
    const Content& content, const HeroRow& hero, const std::vector<OwnedItem>& items,
    const std::vector<std::pair<std::int64_t, int>>& consumables) {
  velmora::VelmoraCharacter c;
  c.Id = hero.id;
  c.accountId = hero.accountId;
  c.avatarId = hero.avatarId;
  c.name = hero.name;
  c.lvl = hero.lvl;
  // The six entries run strength, agility, intuition, wisdom, vitality, intelligence, the same
  // order as the template's bonus and requirement arrays. The formulas below rely on it.
  const BaseStats s = WornStats(content, hero.stats, items);
  const Vitals v = MaxVitals(content, hero.lvl, s, items);
  c.maxHP = v.maxHP;
  c.maxMP = v.maxMP;
  // The stored value may exceed the present maximum, for instance after a bonus is gone: hp 120
  // with maxHP 100 is shown as 100. The row itself is left as it was.
  c.HP = std::clamp(hero.hp, 0, v.maxHP);
  c.MP = std::clamp(hero.mp, 0, v.maxMP);
  c.Exp = hero.exp;
  c.Points = hero.points;
  c.online = true;
  const LevelRow& row = content.Level(hero.lvl);
  c.level = std::make_shared<velmora::Level>(velmora::Level{row.level, row.nextLevelExp});
  c.Strength = s[0];
  c.Agility = s[1];
  c.Intuition = s[2];
  c.Wisdom = s[3];
  c.Vitality = s[4];
  c.Intelligence = s[5];

  // Worn combat bonuses, then what the stats themselves give.
  std::array<double, 19> sum{};
  auto equipment = std::make_shared<velmora::EquipmentCharacter>();
  equipment->id = hero.accountId;
  for (const auto& owned : items) {
    // Bag items add nothing to the sums and fill no slot.
    if (!owned.equipped) continue;
    const ItemTemplate* t = content.Item(owned.templateId);
    if (t == nullptr) continue;
    for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += t->combat[i];
    // If two worn items share a type, the later one is shown in the slot, while the bonuses of
    // both are already in sum.
    Slot(*equipment, static_cast<velmora::ItemType>(t->itemType)) = MakeItem(*t, &owned);
  }
  // sum[0] and sum[1] are not read here, because maxHP and maxMP come from MaxVitals, which
  // receives the items itself.
  c.Attack = s[0] * 1.0 + sum[2];
  c.Mattack = s[5] * 1.0 + sum[3];
  // The cast drops the fraction after adding up, not per item: two items with 0.5 armor each give
  // 1, and a total of 4.9 gives 4.
  c.Armor = static_cast<std::int64_t>(sum[4]);
  c.Block = static_cast<std::int64_t>(sum[5]);
  c.CriticalReduction = sum[6];
  c.CriticalPowerReduction = sum[7];
  c.Armorreduction = sum[8];
  // Half the agility plus the item bonus: agility 7 with a bonus of 2 gives 5.5. The fraction is
  // kept, since this field is not cast.
  c.Evasion = s[1] * 0.5 + sum[9];
  c.Accuracy = (s[1] + s[2]) * 0.5 + sum[10];
  c.Critical = s[2] * 0.5 + sum[11];
  c.CriticalPower = sum[12];
  c.Counterattack = sum[13];
  c.Parry = sum[14];
  c.Mcritical = s[3] * 0.5 + sum[15];
  c.Mcriticalpower = sum[16];
  c.Marmor = sum[17];
  c.Renewalskills = sum[18];
  c.equipmentCharacter = equipment;
  c.goldCount = hero.gold;
  c.crystals = hero.crystals;
  c.inventorysize = hero.inventorySize;
  c.arenaRating = hero.arenaRating;
  c.arenaLeague = LeagueOf(hero.arenaRating);
  c.noAds = hero.noAds;
  c.skillsBranch = hero.skillsBranch;
  c.chatBan = hero.chatBan;
  // The skill list is empty for every hero built here.
  c.CharactersSkill = std::vector<Ptr<velmora::Skill>>{};
  std::vector<Ptr<velmora::ConsumablesItems>> owned;
  for (const auto& [id, count] : consumables) {
    const auto base = content.consumables.find(id);
    // A consumable that the content does not know is left out instead of being sent without its
    // base.
    if (base == content.consumables.end()) continue;
    auto ci = std::make_shared<velmora::ConsumablesItems>();
    ci->id = id;
    ci->accountId = hero.accountId;
    ci->consumablesBase = MakeConsumablesBase(base->second);
    ci->count = count;
    owned.push_back(ci);
  }
  c.consumablesItems = std::move(owned);
  // The skin's sounds follow the avatar.
  for (const auto& a : content.avatars) {
    // Avatar leads to skin, and skin to sounds. If either id finds no match, skinSounds is simply
    // not set.
    if (a.id != hero.avatarId) continue;
    for (const auto& skin : content.skins) {
      if (skin.id != a.skinId) continue;
      c.skinSounds = std::make_shared<velmora::SkinSound>(velmora::SkinSound{
          skin.sounds[0], skin.sounds[1], skin.sounds[2], skin.sounds[3], skin.sounds[4]});
    }
  }
  return c;
}

// The win count is a parameter because it changes during play, whereas Tile comes from the fixed
// content; the caller fetches it from WorldProgress.
velmora::WorldTileInfo MakeTile(const Tile& tile, int wins) {
  velmora::WorldTileInfo w;
  w.id = tile.id;
  w.position = std::make_shared<velmora::WorldPosition>(tile.x, tile.y);
  w.name = tile.name;
  w.enabled = tile.enabled;
  w.winPlayer = wins;
  w.countForWin = tile.countForWin;
  w.type = static_cast<velmora::LocationType>(tile.type);
  w.vendorId = tile.vendorId;
  w.backgroundId = tile.backgroundId;
  w.locationLvl = tile.locationLvl;
  return w;
}

// Copies the content entry into a fresh object, so each ConsumablesItems built by MakeCharacter
// has its own base. The enum casts do no range check.
velmora::Ptr<velmora::ConsumablesBase> MakeConsumablesBase(const Consumable& consumable) {
  auto b = std::make_shared<velmora::ConsumablesBase>();
  b->id = consumable.id;
  b->qualityType = static_cast<velmora::QualityType>(consumable.quality);
  b->consumablesType = static_cast<velmora::ConsumablesType>(consumable.consumablesType);
  b->description = consumable.description;
  b->iconId = consumable.iconId;
  return b;
}

}  // namespace realm::game
