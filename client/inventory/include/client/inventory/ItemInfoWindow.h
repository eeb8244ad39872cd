#pragma once
// The item window: one item's picture, name, level, quality, type, every bonus, the six stat
// requirements (the caption of a row turns red where the hero falls short) and its price. The
// callers show and hide the window; the item views wire its Buy and Sell buttons.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/gfx/SpriteField.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora {

// The type line of an item: "TWO HAND AXE", "HEAVY HELMET", "RIGHT HAND RING", the kind alone for
// an amulet; nothing for a type value outside the enumeration (the label keeps its text).
std::optional<std::string> TypeLine(const Item& item);
// Colour of a quality's name: NORMAL gray, MAGIC blue, UNIQUE green, LEGENDARY red, EPIC yellow.
engine::Color QualityColor(QualityType quality);
// "Buy: N" on a vendor screen, "Sell: N" on an inventory screen, nothing elsewhere (the label keeps
// its text).
std::optional<std::string> PriceText(std::string_view screenName, const Item& item);
// A real bonus in its shortest decimal form ("12", "0.5").
std::string BonusText(double value);
// Whether a requirement row is marked: only a hero stat that has a value and lies below it.
bool FallsShort(const std::optional<std::int32_t>& heroStat, std::int32_t requirement);

class ItemInfoWindow : public engine::Component {
 public:
  using TextRef = engine::Ref<engine::ui::Text>;
  engine::Ref<engine::ui::Image> ItemSprite;
  TextRef ItemName, ItemLvl, ItemQuality, ItemTypeText;
  TextRef Attack, MAttack, Armor, MArmor;
  TextRef Strength, Agility, Intuition, Wisdom, Vitality, Intelligence;
  TextRef Block, CriticalReduction, CriticalPowerReduction, ArmorReduction, Evasion, Accuracy;
  TextRef Critical, CriticalPower, Counterattack;  // scene names begin with the Cyrillic Es
  TextRef Parry, Mcritical, McriticalPower, MaxHP, MaxMP;
  TextRef ReqStrength, ReqAgility, ReqIntuition, ReqWisdom, ReqVitality, ReqIntelligence;
  engine::Ref<engine::GameObject> Gold, Crystal;
  TextRef price;
  Ptr<Item> item;  // the item shown last

  void SetItemInfo(const Ptr<Item>& item, const engine::SpriteRef& sprite);
  void ColorRest();

  static const engine::Color kShortColor;    // a requirement the hero does not meet
  static const engine::Color kCaptionColor;  // a requirement row's caption otherwise

  static void Reflect(engine::TypeBuilder& t);

 private:
  void MarkRequirement(const TextRef& label, std::int32_t requirement,
                       const std::optional<std::int32_t>& heroStat);
  std::optional<engine::Color> levelColor_;  // the level label's colour as the scene set it
};

}  // namespace velmora
