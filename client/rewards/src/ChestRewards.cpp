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
  const auto index = std::size_t(quality);
  if (engine::ui::Image* icon = ChestIcon.get(); icon && index < ChestsIcons.size())
    icon->sprite = ChestsIcons[index];
  if (!list) return;
  const auto entry = [this](const engine::Ref<engine::GameObject>& tpl, const std::string& label,
                            const std::string& picture) {
    const engine::GameObject* t = tpl.get();
    engine::GameObject* parent = content.get();
    if (t == nullptr || parent == nullptr) return;
    engine::GameObject& copy = engine::Instantiate(*t, &parent->transform());
    copy.SetActive(true);
    if (auto* text = copy.GetComponentInChildren<engine::ui::Text>(true)) text->text = label;
    if (!picture.empty()) rewards::ShowPicture(&copy, picture);
  };
  for (const auto& r : *list) {
    if (!r) continue;
    switch (r->rewardsType) {
      case RewardsType::ITEM:
        entry(ItemTemplate, r->item && r->item->name ? *r->item->name : "",
              r->item ? rewards::ItemPictureId(*r->item) : "");
        break;
      case RewardsType::CRYSTALS:
        rewards::SetText(CrystalsCount, std::to_string(r->amount));
        break;
      case RewardsType::GOLD:
        rewards::SetText(GoldCount, std::to_string(r->amount));
        break;
      case RewardsType::CONSUMABLES:
        entry(ConsumableTemplate,
              (r->consumables && r->consumables->description ? *r->consumables->description
                                                             : std::string()) +
                  " x" + std::to_string(r->amount),
              r->consumables ? std::to_string(r->consumables->iconId) : "");
        break;
      default:
        break;
    }
  }
}

}  // namespace velmora
