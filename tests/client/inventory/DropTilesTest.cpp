// The drop tiles: an item tile opens the item window with its item (a screen without one gets a
// copy of the shared window), a second tap closes it; a consumable tile shows icon, count and
// description.
#include <gtest/gtest.h>

#include "InventoryScene.h"
#include "client/inventory/DropItem.h"
#include "client/inventory/ItemInfoWindow.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace {

using namespace velmora_test;

// Replaces the shared window's prefab with a two-label one, so the tests depend on the window's
// code and not on its full layout.
class DropTiles : public InventoryTest {
 protected:
  void SetUp() override {
    // The base set-up runs first; the prefab is then written through content_ before a test opens
    // its scene. The refs "name" and "type" resolve to the children carrying those ids, which
    // fills the window's two label fields.
    InventoryTest::SetUp();
    // The shared window, reduced to the labels the test reads.
    content_.Write("prefabs/ItemInfoWindow.prefab.json", R"({"object": {
      "name": "ItemInfoWindow", "rect": {"sizeDelta": [600, 500]},
      "components": [{"type": "ItemInfoWindow",
                      "fields": {"ItemName": {"ref": "name"}, "ItemTypeText": {"ref": "type"}}}],
      "children": [
        {"name": "Name", "id": "name", "rect": {"sizeDelta": [300, 30]}, "components": [{"type": "Text"}]},
        {"name": "Type", "id": "type", "rect": {"sizeDelta": [300, 30]}, "components": [{"type": "Text"}]}
      ]}})");
  }
};

// No window exists in the scene built here, so the tile has to bring up the shared one. The first
// call opens it under the canvas, the second closes it.
TEST_F(DropTiles, AnItemTileOpensTheSharedItemWindowWithItsItem) {
  Open("Battle");
  // The canvas is the tile's parent and must also become the window's parent, which is checked
  // below.
  engine::GameObject& canvas = engine::GameObject::Create("Canvas");
  canvas.AddComponent<engine::RectTransform>();
  engine::GameObject& tile = engine::GameObject::Create("Tile", &canvas.transform());
  tile.AddComponent<engine::RectTransform>();
  tile.AddComponent<engine::ui::Image>();
  auto& drop = tile.AddComponent<velmora::DropItem>();
  auto item = MakeItem(1003, velmora::ItemType::RIGHT_HAND, 2);
  // The type line joins both fields: RIGHT_HAND and KNIFE give "RIGHT HAND KNIFE".
  item->kind = velmora::KindType::KNIFE;
  item->name = "Thornleaf Dagger";
  drop.SetupItem(item);
  drop.OpenInfoWindow();
  auto* window = engine::GameObject::FindObjectOfType<velmora::ItemInfoWindow>(true);
  ASSERT_NE(window, nullptr) << "a copy of the shared window";
  EXPECT_TRUE(window->gameObject().activeSelf());
  EXPECT_EQ(window->gameObject().transform().parent(), &canvas.transform());
  ASSERT_TRUE(window->ItemName && window->ItemTypeText);
  EXPECT_EQ(window->ItemName->text, "Thornleaf Dagger");
  EXPECT_EQ(window->ItemTypeText->text, "RIGHT HAND KNIFE");
  // Closing only deactivates the window; the pointer found earlier is still used after this call,
  // so the object has to survive it.
  drop.OpenInfoWindow();
  EXPECT_FALSE(window->gameObject().activeSelf()) << "the same tile again closes it";
}

// Covers both forms of SetUp: one takes an owned record with its own count, the other a base
// record with the count passed separately.
TEST_F(DropTiles, AConsumableTileShowsCountAndDescription) {
  Open("Battle");
  engine::GameObject& tile = engine::GameObject::Create("Tile");
  auto& drop = tile.AddComponent<velmora::DropConsumables>();
  engine::GameObject& count = engine::GameObject::Create("Count", &tile.transform());
  engine::GameObject& tip = engine::GameObject::Create("Tip", &tile.transform());
  drop.Count = &count.AddComponent<engine::ui::Text>();
  drop.Tooltip = &tip.AddComponent<engine::ui::Text>();
  auto owned = std::make_shared<velmora::ConsumablesItems>();
  owned->count = 3;
  owned->consumablesBase = std::make_shared<velmora::ConsumablesBase>();
  owned->consumablesBase->description = "Brass Chest Key: opens one treasure chest.";
  drop.SetUp(owned);
  EXPECT_EQ(drop.Count->text, "3");
  EXPECT_EQ(drop.Tooltip->text, "Brass Chest Key: opens one treasure chest.");
  // A count of zero is still written as "0"; the label is neither blanked nor left at the earlier
  // "3".
  drop.SetUp(owned->consumablesBase, 0);
  EXPECT_EQ(drop.Count->text, "0");
  // The null has the owned record's type, so it goes through the same form as the first call. The
  // label keeps the "0" written just before.
  velmora::Ptr<velmora::ConsumablesItems> none;
  drop.SetUp(none);  // nothing to show: left as it was
  EXPECT_EQ(drop.Count->text, "0");
}

}  // namespace
