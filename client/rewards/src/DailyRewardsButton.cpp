/*
 * Shows one day of the daily calendar and claims its reward. SetupRewardButton stores the event
 * and whether this is the current day, then draws the title, the frame and the first reward.
 * GetReward submits the stored event, and only once it is paid does it save the claim time and
 * close the calendar panel. DailyRewardsManager creates these buttons and reads that saved time in
 * its Start.
 */
#include "client/rewards/DailyRewardsButton.h"

#include "UiBits.h"
#include "client/net/APIManager.h"
#include "client/rewards/DailyRewardsManager.h"
#include "client/rewards/RewardRules.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "services/DeviceClock.h"

namespace velmora {

void DailyRewardsButton::Reflect(engine::TypeBuilder& t) {
  t.Field("Title", &DailyRewardsButton::Title)
      .Field("RewardCount", &DailyRewardsButton::RewardCount)
      .Field("FinishedBg", &DailyRewardsButton::FinishedBg)
      .Field("NotFinishedBg", &DailyRewardsButton::NotFinishedBg)
      .Field("IconGold", &DailyRewardsButton::IconGold)
      .Field("IconCrystals", &DailyRewardsButton::IconCrystals)
      .Field("IconItem", &DailyRewardsButton::IconItem)
      .Field("ConsumablesItem", &DailyRewardsButton::ConsumablesItem)
      .Field("Frame", &DailyRewardsButton::Frame)
      .Field("IsCurrent", &DailyRewardsButton::IsCurrent);
  t.Method("GetReward", &DailyRewardsButton::GetReward);
}

void DailyRewardsButton::SetupRewardButton(const Ptr<velmora::PlayerGameEvent>& e, bool current) {
  // Both values are stored before the null check, so GetReward sees those of the latest call even
  // when there is nothing to draw.
  IsCurrent = current;
  PlayerGameEvent = e;
  if (!e || !e->gameEvent) return;
  rewards::SetText(Title, "Day: " + std::to_string(e->gameEvent->conditionCount));
  rewards::Show(FinishedBg, e->finished);
  rewards::Show(NotFinishedBg, !e->finished);
  rewards::Show(Frame, current);
  // A day without rewards shows its title only.
  const auto& list = e->gameEvent->rewards;
  if (!list || list->empty() || !list->front()) return;
  // Further rewards of the same day are not drawn.
  const Reward& reward = *list->front();
  rewards::SetText(RewardCount, std::to_string(reward.amount));
  // No branch hides the icon of another reward type, so the button is expected to be a new copy,
  // as DailyRewardsManager::Build makes it.
  switch (reward.rewardsType) {
    case RewardsType::ITEM:
      // An item is shown by its name, so the amount written above is hidden.
      if (engine::ui::Text* t = RewardCount.get()) t->gameObject().SetActive(false);
      rewards::Show(IconItem, true);
      rewards::SetChildText(IconItem, reward.item && reward.item->name ? *reward.item->name : "");
      rewards::ShowItem(IconItem.get(), reward.item);
      break;
    case RewardsType::CRYSTALS:
      rewards::Show(IconCrystals, true);
      break;
    case RewardsType::GOLD:
      rewards::Show(IconGold, true);
      break;
    case RewardsType::CONSUMABLES:
      rewards::Show(ConsumablesItem, true);
      rewards::ShowConsumable(ConsumablesItem.get(), reward.consumables, reward.amount);
      break;
    default:
      break;
  }
}

void DailyRewardsButton::GetReward() {
  // Only the current day can be claimed, and a request still in flight blocks a second one.
  if (!IsCurrent || !PlayerGameEvent || !pending_.isDone()) return;
  APIManager* api = APIManager::Find();
  if (api == nullptr) return;
  engine::log::Info("GET REWARD");
  engine::Ref<DailyRewardsButton> self(this);
  pending_ = StartCoroutine(api->SubmitEvent(PlayerGameEvent->id, [self](bool paid) {
    DailyRewardsButton* me = self.get();
    if (me == nullptr || !paid) return;
    engine::log::Info("GET REWARD");
    // Written only after payment, so a failed claim keeps the old time and a later Start can still
    // offer the reward.
    engine::PlayerPrefs::SetString("LastDailyRewardTime",
                                   rewards::StoreMoment(services::DeviceClock::Now()));
    if (auto* manager = engine::GameObject::FindObjectOfType<DailyRewardsManager>(true))
      rewards::Show(manager->DailyRevardPanel, false);
  }));
}

}  // namespace velmora
