/*
 * Shows the rewards of one event and sends the claim for it. SetUpQuestReward is called once per
 * reward; it stores the event id, which Submit and SubmitQuest later send, and shows a fixed icon
 * or adds a consumable entry. After a paid claim, Submit marks the manager's title as claimed,
 * while SubmitQuest marks its quest entry and reloads the list.
 */
#include "client/rewards/DailyQuestReward.h"

#include "UiBits.h"
#include "client/net/APIManager.h"
#include "client/rewards/DailyQuest.h"
#include "client/rewards/DailyQuestManager.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"

namespace velmora {

void DailyQuestReward::Reflect(engine::TypeBuilder& t) {
  t.Field("GoldIcon", &DailyQuestReward::GoldIcon)
      .Field("CrystalIcon", &DailyQuestReward::CrystalIcon)
      .Field("Item", &DailyQuestReward::Item)
      .Field("ConsumableTemplate", &DailyQuestReward::ConsumableTemplate)
      .Field("_eventId", &DailyQuestReward::_eventId);
  t.Method("Submit", &DailyQuestReward::Submit)
      .Method("SubmitQuest", &DailyQuestReward::SubmitQuest);
}

void DailyQuestReward::SetUpQuestReward(const Reward& reward, std::int64_t eventId) {
  _eventId = eventId;
  const std::string amount = std::to_string(reward.amount);
  switch (reward.rewardsType) {
    case RewardsType::ITEM:
      rewards::Show(Item, true);
      rewards::SetChildText(Item, reward.item && reward.item->name ? *reward.item->name : "");
      rewards::ShowItem(Item.get(), reward.item);
      break;
    case RewardsType::CRYSTALS:
      rewards::Show(CrystalIcon, true);
      rewards::SetChildText(CrystalIcon, amount);
      break;
    case RewardsType::GOLD:
      rewards::Show(GoldIcon, true);
      rewards::SetChildText(GoldIcon, amount);
      break;
    case RewardsType::CONSUMABLES:
      if (const engine::GameObject* tpl = ConsumableTemplate.get()) {
        // Gold, crystals and items reuse a fixed object, but each consumable gets its own copy.
        engine::GameObject& entry = engine::Instantiate(*tpl, &gameObject().transform());
        // Each new copy goes to the front, so consumables added as A, then B, end up as B, A.
        entry.transform().SetAsFirstSibling();
        entry.transform().SetLocalScale({0.8f, 0.8f, 1});
        entry.SetActive(true);
        rewards::ShowConsumable(&entry, reward.consumables, reward.amount);
      }
      break;
    default:
      break;  // experience is not shown
  }
}

void DailyQuestReward::Submit() {
  APIManager* api = APIManager::Find();
  // A claim still in flight blocks another, so a second press cannot send the same event twice at
  // once.
  if (api == nullptr || !pending_.isDone()) return;
  engine::Ref<DailyQuestReward> self(this);
  pending_ = StartCoroutine(api->SubmitEvent(_eventId, [self](bool paid) {
    DailyQuestReward* me = self.get();
    if (me == nullptr || !paid) return;
    if (auto* panel = me->gameObject().GetComponentInAncestors<DailyQuestManager>())
      panel->MarkTitleClaimed();
  }));
}

void DailyQuestReward::SubmitQuest() {
  APIManager* api = APIManager::Find();
  if (api == nullptr || !pending_.isDone()) return;
  engine::Ref<DailyQuestReward> self(this);
  pending_ = StartCoroutine(api->SubmitEvent(_eventId, [self](bool paid) {
    DailyQuestReward* me = self.get();
    if (me == nullptr || !paid) return;
    // The entry is marked first so that it shows as claimed at once. GetQuests then starts a
    // request whose reply destroys the listed entries and builds new ones.
    if (auto* entry = me->gameObject().GetComponentInAncestors<DailyQuest>()) entry->MarkClaimed();
    if (auto* panel = me->gameObject().GetComponentInAncestors<DailyQuestManager>())
      panel->GetQuests();
  }));
}

}  // namespace velmora
