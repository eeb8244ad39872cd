/*
 * Shows what a chest holds: the icon for its quality, the gold and crystal amounts, and a tile for
 * each item or consumable. SetUp first clears the old tiles, then walks the reward list and either
 * writes into a fixed text or copies a template into content. Rewards of other types are skipped.
 */
#include "client/rewards/ChestRewards.h"

#include "UiBits.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"

namespace velmora {

void ChestRewards::Reflect(engine::TypeBuilder& t) {
  t.Field("ChestsIcons", &ChestRewards::ChestsIcons)
      .Field("ChestIcon", &ChestRewards::ChestIcon)
      .Field("GoldCount", &ChestRewards::GoldCount)
      .Field("CrystalsCount", &ChestRewards::CrystalsCount)
      .Field("ItemTemplate", &ChestRewards::ItemTemplate)
      .Field("ConsumableTemplate", &ChestRewards::ConsumableTemplate)
      .Field("content", &ChestRewards::content);
}

void ChestRewards::ClearContent() {
  rewards::DestroyChildren(content.get());
}

void ChestRewards::SetUp(QualityType quality, const List<Ptr<Reward>>& list) {
  ClearContent();
  // Converting to an unsigned index also turns a negative quality into a huge number, so the one
  // size check below covers both ends. An out-of-range quality keeps the previous sprite.
  const auto index = std::size_t(quality);
  if (engine::ui::Image* icon = ChestIcon.get(); icon && index < ChestsIcons.size())
    icon->sprite = ChestsIcons[index];
  if (!list) return;
  // A new tile from the template in `content`.
  const auto entry = [this](const engine::Ref<engine::GameObject>& tpl) -> engine::GameObject* {
    const engine::GameObject* t = tpl.get();
    engine::GameObject* parent = content.get();
    // Null tells the caller that no tile was made because the template or the container is unset.
    if (t == nullptr || parent == nullptr) return nullptr;
    engine::GameObject& copy = engine::Instantiate(*t, &parent->transform());
    copy.SetActive(true);
    return &copy;
  };
  for (const auto& r : *list) {
    if (!r) continue;
    switch (r->rewardsType) {
      case RewardsType::ITEM:
        if (engine::GameObject* tile = entry(ItemTemplate)) {
          rewards::SetChildText(tile, r->item && r->item->name ? *r->item->name : "");
          rewards::ShowItem(tile, r->item);
        }
        break;
      case RewardsType::CRYSTALS:
        // Crystals share a single text, so the amount is written over and not summed.
        rewards::SetText(CrystalsCount, std::to_string(r->amount));
        break;
      case RewardsType::GOLD:
        rewards::SetText(GoldCount, std::to_string(r->amount));
        break;
      case RewardsType::CONSUMABLES:
        rewards::ShowConsumable(entry(ConsumableTemplate), r->consumables, r->amount);
        break;
      default:
        break;
    }
  }
}

}  // namespace velmora
