/*
 * Fills the item details window with one item's texts, colours, price and requirements.
 * SetItemInfo does the whole job: it first resets the colours left by the previous item, then
 * writes each label and marks in red what the current hero does not meet. The free functions turn
 * values into text or colour and do not touch the window. Labels and icons are optional, so a
 * screen may leave some of them unassigned.
 */
#include "client/inventory/ItemInfoWindow.h"

#include <algorithm>
#include <charconv>

#include "client/state/GameState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "protocol/Enums.h"

namespace velmora {

const engine::Color ItemInfoWindow::kShortColor = engine::Color::FromBytes(0xD0, 0x3A, 0x2E);
const engine::Color ItemInfoWindow::kCaptionColor = engine::Color::white();

namespace {

// Turns an enum name into words: TWO_HAND becomes "TWO HAND".
std::string Spaced(std::string_view name) {
  std::string s(name);
  std::replace(s.begin(), s.end(), '_', ' ');
  return s;
}

void Write(const ItemInfoWindow::TextRef& label, const std::string& text) {
  if (engine::ui::Text* t = label.get()) t->text = text;
}

// The caption of a requirement row: the Text on the value label's grandparent.
engine::ui::Text* Caption(const ItemInfoWindow::TextRef& label) {
  engine::ui::Text* value = label.get();
  engine::Transform* parent = value ? value->transform().parent() : nullptr;
  engine::Transform* grand = parent ? parent->parent() : nullptr;
  return grand ? grand->gameObject().GetComponent<engine::ui::Text>() : nullptr;
}

}  // namespace

// Hand items put the slot before the kind, so TWO_HAND with AXE gives "TWO HAND AXE"; armour puts
// the kind first, as in the kind followed by "HELMET". Rings show only the slot, necklaces and
// consumables only the kind. A value outside the listed types gives no text, and the caller then
// leaves the label as it was.
std::optional<std::string> TypeLine(const Item& item) {
  const std::string kind(EnumName(item.kind));
  const std::string type(EnumName(item.itemType));
  switch (item.itemType) {
    case ItemType::NECK:
    case ItemType::CONSUMABLE:  // POTION or ELIXIR
      return kind;
    case ItemType::LEFT_HAND:
    case ItemType::RIGHT_HAND:
    case ItemType::TWO_HAND:
      return Spaced(type) + " " + kind;
    case ItemType::LEFT_HAND_RING:
    case ItemType::RIGHT_HAND_RING:
      return Spaced(type);
    case ItemType::HELMET:
    case ItemType::CHEST:
    case ItemType::WEIST:
    case ItemType::FEET:
    case ItemType::BOOTS:
    case ItemType::GLOVES:
      return kind + " " + type;
  }
  return std::nullopt;
}

engine::Color QualityColor(QualityType quality) {
  switch (quality) {
    case QualityType::NORMAL:
      return engine::Color::FromBytes(0x9A, 0x9A, 0x9A);
    case QualityType::MAGIC:
      return engine::Color::FromBytes(0x3C, 0x6E, 0xD8);
    case QualityType::UNIQUE:
      return engine::Color::FromBytes(0x3E, 0xA8, 0x4A);
    case QualityType::LEGENDARY:
      return engine::Color::FromBytes(0xD0, 0x3A, 0x2E);
    case QualityType::EPIC:
      return engine::Color::FromBytes(0xE8, 0xC4, 0x30);
  }
  // Reached only for a value outside the listed qualities.
  return engine::Color::white();
}

// "Vendor" is tested first, so a scene name holding both words shows the buying price. A name with
// neither gives no text, and the price label keeps what it had.
std::optional<std::string> PriceText(std::string_view screenName, const Item& item) {
  if (screenName.find("Vendor") != std::string_view::npos)
    return "Buy: " + std::to_string(item.buy_price);
  if (screenName.find("Inventory") != std::string_view::npos)
    return "Sell: " + std::to_string(item.sell_price);
  return std::nullopt;
}

std::string BonusText(double value) {
  char buf[32];
  // Writes the shortest text that reads back as the same number: 2.0 becomes "2" and 0.5 stays
  // "0.5". The longest such text for a double is 24 characters, so 32 are enough.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Meeting the requirement exactly is enough: 10 against 10 passes, 9 against 10 falls short. An
// unknown hero stat never counts as short.
bool FallsShort(const std::optional<std::int32_t>& heroStat, std::int32_t requirement) {
  return heroStat && *heroStat < requirement;
}

// The window is reused for one item after another, and the marking code only ever sets red.
// Without this reset a red caption would stay for the next item.
void ItemInfoWindow::ColorRest() {
  for (const TextRef* r :
       {&ReqStrength, &ReqAgility, &ReqIntuition, &ReqWisdom, &ReqVitality, &ReqIntelligence})
    if (engine::ui::Text* caption = Caption(*r)) caption->color = kCaptionColor;
  if (engine::ui::Text* lvl = ItemLvl.get()) {
    // Saved on the first call, before SetItemInfo can turn the label red, so the saved colour is
    // the label's own.
    if (!levelColor_) levelColor_ = lvl->color;
    lvl->color = *levelColor_;
  }
}

// The number goes to the value label, but the red goes to the row's caption, which ColorRest
// resets.
void ItemInfoWindow::MarkRequirement(const TextRef& label, std::int32_t requirement,
                                     const std::optional<std::int32_t>& heroStat) {
  Write(label, std::to_string(requirement));
  if (FallsShort(heroStat, requirement))
    if (engine::ui::Text* caption = Caption(label)) caption->color = kShortColor;
}

void ItemInfoWindow::SetItemInfo(const Ptr<Item>& shown, const engine::SpriteRef& sprite) {
  // A null item leaves the window's content and its current item unchanged.
  if (!shown) return;
  // DropItem compares this field with its own item to decide whether a click closes the window.
  item = shown;
  const Item& it = *shown;
  // Must come before the level and requirement checks below, or it would wipe their red marks.
  ColorRest();
  const auto& hero = state::MainController::character;
  if (engine::ui::Image* picture = ItemSprite.get()) picture->sprite = sprite;
  Write(ItemName, it.name.value_or(""));
  Write(ItemLvl, std::to_string(it.lvl));
  // With no hero loaded the level is not judged and keeps its normal colour.
  if (engine::ui::Text* lvl = ItemLvl.get(); lvl && hero && hero->lvl < it.lvl)
    lvl->color = kShortColor;
  if (engine::ui::Text* quality = ItemQuality.get()) {
    quality->text = std::string(EnumName(it.quality));
    quality->color = QualityColor(it.quality);
  }
  const std::pair<const TextRef*, double> reals[] = {
      {&Attack, it.attack},
      {&MAttack, it.mattack},
      {&Armor, it.armor},
      {&MArmor, it.marmor},
      {&Block, it.block},
      {&CriticalReduction, it.criticalReduction},
      {&CriticalPowerReduction, it.criticalPowerReduction},
      {&ArmorReduction, it.armorreduction},
      {&Evasion, it.evasion},
      {&Accuracy, it.accuracy},
      {&Critical, it.critical},
      {&CriticalPower, it.criticalPower},
      {&Counterattack, it.counterattack},
      {&Parry, it.parry},
      {&Mcritical, it.mcritical},
      {&McriticalPower, it.mcriticalpower},
      {&MaxHP, it.maxHp},
      {&MaxMP, it.maxMp},
  };
  // Zero bonuses are written as "0" too, so no number from the previous item stays on a label.
  for (const auto& [label, value] : reals) Write(*label, BonusText(value));
  const std::pair<const TextRef*, int> stats[] = {
      {&Strength, it.strength}, {&Agility, it.agility},   {&Intuition, it.intuition},
      {&Wisdom, it.wisdom},     {&Vitality, it.vitality}, {&Intelligence, it.intelligence},
  };
  for (const auto& [label, value] : stats) Write(*label, std::to_string(value));
  if (auto text = PriceText(engine::SceneManager::GetActiveScene().name(), it)) Write(price, *text);
  // Any currency other than GOLD counts as crystal, so one icon is switched on and the other off.
  const bool crystal = it.currencyType != CurrencyType::GOLD;
  if (engine::GameObject* g = Gold.get()) g->SetActive(!crystal);
  if (engine::GameObject* c = Crystal.get()) c->SetActive(crystal);
  if (auto line = TypeLine(it)) Write(ItemTypeText, *line);
  // Stands in for the hero's stat when there is no hero; FallsShort then returns false and no
  // requirement turns red.
  const std::optional<std::int32_t> none;
  MarkRequirement(ReqStrength, it.req_strength, hero ? hero->Strength : none);
  MarkRequirement(ReqAgility, it.req_agility, hero ? hero->Agility : none);
  MarkRequirement(ReqIntuition, it.req_intuition, hero ? hero->Intuition : none);
  MarkRequirement(ReqWisdom, it.req_wisdom, hero ? hero->Wisdom : none);
  MarkRequirement(ReqVitality, it.req_vitality, hero ? hero->Vitality : none);
  MarkRequirement(ReqIntelligence, it.req_intelligence, hero ? hero->Intelligence : none);
}

void ItemInfoWindow::Reflect(engine::TypeBuilder& t) {
  using W = ItemInfoWindow;
  // The names given for Critical, CriticalPower and Counterattack begin with the Cyrillic letter
  // U+0421, not a Latin C. They look the same but are different strings, so retyping them would
  // rename the fields.
  t.Field("ItemSprite", &W::ItemSprite)
      .Field("ItemName", &W::ItemName)
      .Field("ItemLvl", &W::ItemLvl)
      .Field("ItemQuality", &W::ItemQuality)
      .Field("ItemTypeText", &W::ItemTypeText)
      .Field("Attack", &W::Attack)
      .Field("MAttack", &W::MAttack)
      .Field("Armor", &W::Armor)
      .Field("MArmor", &W::MArmor)
      .Field("Strength", &W::Strength)
      .Field("Agility", &W::Agility)
      .Field("Intuition", &W::Intuition)
      .Field("Wisdom", &W::Wisdom)
      .Field("Vitality", &W::Vitality)
      .Field("Intelligence", &W::Intelligence)
      .Field("Block", &W::Block)
      .Field("CriticalReduction", &W::CriticalReduction)
      .Field("CriticalPowerReduction", &W::CriticalPowerReduction)
      .Field("ArmorReduction", &W::ArmorReduction)
      .Field("Evasion", &W::Evasion)
      .Field("Accuracy", &W::Accuracy)
      .Field("\u0421ritical", &W::Critical)
      .Field("\u0421riticalPower", &W::CriticalPower)
      .Field("\u0421ounterattack", &W::Counterattack)
      .Field("Parry", &W::Parry)
      .Field("Mcritical", &W::Mcritical)
      .Field("McriticalPower", &W::McriticalPower)
      .Field("MaxHP", &W::MaxHP)
      .Field("MaxMP", &W::MaxMP)
      .Field("ReqStrength", &W::ReqStrength)
      .Field("ReqAgility", &W::ReqAgility)
      .Field("ReqIntuition", &W::ReqIntuition)
      .Field("ReqWisdom", &W::ReqWisdom)
      .Field("ReqVitality", &W::ReqVitality)
      .Field("ReqIntelligence", &W::ReqIntelligence)
      .Field("Gold", &W::Gold)
      .Field("Crystal", &W::Crystal)
      .Field("price", &W::price);
}

}  // namespace velmora
