/*
 * Shows what one monster can drop. SetDropItems sorts the list: gold and crystal entries go into
 * one amount and chance line, while other kinds get a tile through AddTile. SetNpcSprite puts the
 * monster's portrait into its holder. Scene references may be unset, in which case a step is
 * skipped or a bare object is built instead. The panel destroys itself when disabled, so whoever
 * shows it builds a new one.
 */
#include "client/world/DropNpcPanel.h"

#include <charconv>
#include <vector>

#include "client/inventory/DropItem.h"
#include "client/presentation/AssetsStorage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "protocol/Enums.h"

namespace velmora {

std::string DropChanceText(double percent) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, percent);
  return (ec == std::errc() ? std::string(buf, end) : std::string("0")) + "%";
}

void DropNpcPanel::SetDropItems(const List<Ptr<Drop>>& drops) {
  if (!drops) return;
  for (const auto& d : *drops) {
    if (!d) continue;
    // Both currencies write to the same two texts, so with several such entries the last one in
    // the list is shown.
    if (d->type == DropType::GOLD || d->type == DropType::CRYSTAL) {
      if (GoldCount) GoldCount->text = std::to_string(d->max_count);
      if (GoldChance) GoldChance->text = DropChanceText(d->drop_chance);
    } else {
      AddTile(*d);
    }
  }
}

// Without a template the tile is a bare object that receives its component here. Without a content
// holder it goes under the panel itself.
void DropNpcPanel::AddTile(const Drop& drop) {
  base::log::Info("Drop of monster {}: {}", npc_id, EnumName(drop.type));
  engine::Transform* parent =
      DropItemsContent ? &DropItemsContent->transform() : &gameObject().transform();
  const bool item = drop.type == DropType::ITEM;
  const engine::Ref<engine::GameObject>& tmpl = item ? DropItemTemplate : DropConsumablesTemplate;
  engine::GameObject& tile =
      tmpl ? engine::Instantiate(*tmpl, parent) : engine::GameObject::Create("Drop", parent);
  tile.SetActive(true);
  engine::ui::Text* chance = nullptr;
  if (item) {
    auto* view = tile.GetComponent<DropItem>();
    if (!view) view = &tile.AddComponent<DropItem>();
    view->ItemInfoWindow = ItemIfoWindow;
    view->item = drop.item;
    if (drop.item) {
      view->SetItemSprite(std::to_string(drop.item->id));
      tile.SetName(std::to_string(drop.item->id));
    }
    chance = view->DropChanse.get();
  } else {
    auto* view = tile.GetComponent<DropConsumables>();
    if (!view) view = &tile.AddComponent<DropConsumables>();
    view->SetUp(drop.consumables, 0);
    if (drop.consumables) tile.SetName("Consumable " + std::to_string(drop.consumables->id));
    chance = view->DropChanse.get();
  }
  // The chance goes to the view's own text if it has one, then to a text found among the children,
  // then to a text added to the tile.
  if (!chance) chance = tile.GetComponentInChildren<engine::ui::Text>(true);
  if (!chance) chance = &tile.AddComponent<engine::ui::Text>();
  chance->text = DropChanceText(drop.drop_chance);
}

// Old portraits are removed before the new one is added. The loop walks a copy of the child list,
// so destroying a child cannot disturb the iteration.
void DropNpcPanel::SetNpcSprite(int avatarId) {
  engine::GameObject* holder = NpcSprite.get();
  if (!holder) return;
  // Our portraits are interface pictures that fill their holder, so the holder (70 x 70 in the
  // screen) gives the size; a scale would multiply it.
  for (engine::GameObject* old : std::vector<engine::GameObject*>(holder->childObjects()))
    engine::Object::Destroy(old);
  if (engine::GameObject* a =
          AssetsStorage::GetAvatar(std::to_string(avatarId), &holder->transform()))
    a->transform().SetLocalPosition({0, 0, 0});
}

void DropNpcPanel::OnDisable() {
  engine::Object::Destroy(gameObject());
}

void DropNpcPanel::Reflect(engine::TypeBuilder& t) {
  t.Field("ItemIfoWindow", &DropNpcPanel::ItemIfoWindow)
      .Field("DropItemTemplate", &DropNpcPanel::DropItemTemplate)
      .Field("DropConsumablesTemplate", &DropNpcPanel::DropConsumablesTemplate)
      .Field("DropItemsContent", &DropNpcPanel::DropItemsContent)
      .Field("NpcSprite", &DropNpcPanel::NpcSprite)
      .Field("GoldCount", &DropNpcPanel::GoldCount)
      .Field("GoldChance", &DropNpcPanel::GoldChance);
}

}  // namespace velmora
