// The item window: the type line by item type, quality colours, the price by screen, and the
// requirement marks, which turn a row's caption red only where the hero's stat has a value below
// the requirement and are reset for the next item shown.
#include <gtest/gtest.h>

#include "InventoryScene.h"
#include "client/inventory/ItemInfoWindow.h"
#include "client/state/GameState.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace {

using namespace velmora_test;
using velmora::ItemType;
using velmora::KindType;

// Three patterns are covered: hand items put the slot before the kind, armour puts the kind before
// the slot, and rings and necklaces show a single name. "WEIST" follows the enum's spelling.
TEST(ItemTypeLine, FollowsTheItemType) {
  struct Case {
    ItemType type;
    KindType kind;
    const char* line;
  };
  const Case cases[] = {
      {ItemType::TWO_HAND, KindType::AXE, "TWO HAND AXE"},
      {ItemType::RIGHT_HAND, KindType::SWORD, "RIGHT HAND SWORD"},
      {ItemType::LEFT_HAND, KindType::SHIELD, "LEFT HAND SHIELD"},
      {ItemType::HELMET, KindType::HEAVY, "HEAVY HELMET"},
      {ItemType::WEIST, KindType::LIGHT, "LIGHT WEIST"},
      {ItemType::RIGHT_HAND_RING, KindType::RIGHT_HAND_RING, "RIGHT HAND RING"},
      {ItemType::LEFT_HAND_RING, KindType::LEFT_HAND_RING, "LEFT HAND RING"},
      {ItemType::NECK, KindType::NECKLACE, "NECKLACE"},
  };
  for (const auto& c : cases) {
    velmora::Item item;
    item.itemType = c.type;
    item.kind = c.kind;
    // value_or turns a missing line into "(none)", so that case fails with a readable mismatch
    // instead of reading an empty optional.
    EXPECT_EQ(velmora::TypeLine(item).value_or("(none)"), c.line);
  }
  velmora::Item odd;
  odd.itemType = static_cast<ItemType>(77);
  EXPECT_FALSE(velmora::TypeLine(odd)) << "an unknown type leaves the label alone";
}

// The scene's name selects the price: buy_price for "Vendor", sell_price for "Inventory", and no
// value for the other two. Bonus numbers drop needless decimals, so 12 gives "12" while 0.5 keeps
// its fraction.
TEST(ItemPriceText, BuyOnTheVendorSellInTheInventoryNothingElsewhere) {
  velmora::Item item;
  item.buy_price = 40;
  item.sell_price = 10;
  EXPECT_EQ(velmora::PriceText("Vendor", item), "Buy: 40");
  EXPECT_EQ(velmora::PriceText("Inventory", item), "Sell: 10");
  EXPECT_FALSE(velmora::PriceText("Character", item));
  EXPECT_FALSE(velmora::PriceText("Battle", item));
  EXPECT_EQ(velmora::BonusText(12), "12");
  EXPECT_EQ(velmora::BonusText(0.5), "0.5");
  EXPECT_EQ(velmora::BonusText(0), "0");
}

TEST(ItemQualityColour, OnePerQuality) {
  using Q = velmora::QualityType;
  const engine::Color colours[] = {
      velmora::QualityColor(Q::NORMAL), velmora::QualityColor(Q::MAGIC),
      velmora::QualityColor(Q::UNIQUE), velmora::QualityColor(Q::LEGENDARY),
      velmora::QualityColor(Q::EPIC)};
  // Compares each pair once, 4 + 3 + 2 + 1 = 10 comparisons, so any two qualities sharing a colour
  // are named in the failure.
  for (std::size_t i = 0; i < 5; ++i)
    for (std::size_t j = i + 1; j < 5; ++j)
      EXPECT_FALSE(colours[i] == colours[j]) << i << " and " << j;
}

// Builds the window by hand and keeps the caption labels, because the requirement marks colour the
// captions and not the value labels the window's fields point to.
class ItemWindow : public InventoryTest {
 protected:
  // A window with a level label and the six requirement rows (caption → box → value).
  velmora::ItemInfoWindow& Make() {
    engine::GameObject& w = engine::GameObject::Create("ItemInfoWindow");
    auto& window = w.AddComponent<velmora::ItemInfoWindow>();
    engine::GameObject& lvl = engine::GameObject::Create("Level", &w.transform());
    auto& lvlText = lvl.AddComponent<engine::ui::Text>();
    // A starting colour of its own for the level label; the test saves it and expects it back
    // after the label has been red.
    lvlText.color = engine::Color::FromBytes(0x3A, 0x2C, 0x1E);
    window.ItemLvl = &lvlText;
    engine::GameObject& price = engine::GameObject::Create("Price", &w.transform());
    window.price = &price.AddComponent<engine::ui::Text>();
    // A marker text: if it is still there after SetItemInfo, the price was not written.
    window.price->text = "kept";
    // The order here fixes the row numbers passed to Red: 0 is strength, 1 agility, 2 intuition, 3
    // wisdom, 4 vitality and 5 intelligence.
    velmora::ItemInfoWindow::TextRef* reqs[] = {&window.ReqStrength,  &window.ReqAgility,
                                                &window.ReqIntuition, &window.ReqWisdom,
                                                &window.ReqVitality,  &window.ReqIntelligence};
    // Each caption sits two levels above its value, with a box between them. The window is handed
    // only the value, so this nesting has to match the one it expects when it colours a caption.
    for (auto* r : reqs) {
      engine::GameObject& row = engine::GameObject::Create("Row", &w.transform());
      captions_.push_back(&row.AddComponent<engine::ui::Text>());
      engine::GameObject& box = engine::GameObject::Create("Box", &row.transform());
      engine::GameObject& value = engine::GameObject::Create("Value", &box.transform());
      *r = &value.AddComponent<engine::ui::Text>();
    }
    return window;
  }
  bool Red(std::size_t row) const {
    return captions_[row]->color == velmora::ItemInfoWindow::kShortColor;
  }
  // Filled by Make in row order. The labels belong to the scene objects; these are plain pointers
  // to them.
  std::vector<engine::ui::Text*> captions_;
};

TEST_F(ItemWindow, MarksOnlyTheRowsWhereTheHerosStatFallsShort) {
  Open("Character");
  auto hero = std::make_shared<velmora::VelmoraCharacter>();
  hero->lvl = 9;
  hero->Strength = 25;
  hero->Agility = 40;  // intuition and the rest have no value: never marked
  velmora::state::MainController::character = hero;
  velmora::ItemInfoWindow& window = Make();
  // Read before the first SetItemInfo, because that call turns the level label red.
  const engine::Color normal = window.ItemLvl->color;

  auto item = MakeItem(7, ItemType::HELMET, 10);
  item->req_strength = 30;
  item->req_agility = 30;
  // The hero has no intuition value, so even 99 must leave row 2 unmarked. Agility stays unmarked
  // for another reason: 40 covers the required 30.
  item->req_intuition = 99;
  window.SetItemInfo(item, nullptr);
  EXPECT_TRUE(Red(0)) << "strength 25 < 30";
  for (std::size_t i = 1; i < 6; ++i) EXPECT_FALSE(Red(i)) << "row " << i;
  EXPECT_EQ(window.ReqStrength->text, "30");
  EXPECT_EQ(window.ItemLvl->text, "10");
  EXPECT_TRUE(window.ItemLvl->color == velmora::ItemInfoWindow::kShortColor) << "level 10 > 9";
  EXPECT_EQ(window.price->text, "kept") << "the character screen leaves the price alone";

  // The next item, of level 5 and within the hero's stats, shows everything in the normal colour.
  auto next = MakeItem(8, ItemType::HELMET, 5);
  // Exactly the hero's strength: 25 against 25 is enough, so only a lower stat is marked. Row 0
  // was red for the previous item, which makes this a check of the reset too.
  next->req_strength = 25;
  window.SetItemInfo(next, nullptr);
  EXPECT_TRUE(window.ItemLvl->color == normal);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_FALSE(Red(i)) << "row " << i;
}

// The counterpart of the character screen case: here the marker text "kept" must be replaced by
// the buy price.
TEST_F(ItemWindow, WritesTheVendorsBuyPrice) {
  Open("Vendor");
  velmora::ItemInfoWindow& window = Make();
  auto item = MakeItem(7, ItemType::HELMET);
  item->buy_price = 180;
  window.SetItemInfo(item, nullptr);
  EXPECT_EQ(window.price->text, "Buy: 180");
}

}  // namespace
