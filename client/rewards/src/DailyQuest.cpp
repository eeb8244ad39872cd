/*
 * Fills one quest entry from a player's event: the description, then one of two panels picked by
 * StateOf, then that panel's rewards. An unfinished quest shows its progress bar; one that reached
 * its goal shows the claim button until it is claimed, and the done image after that. The rewards
 * go to the DailyQuestReward under the panel, which keeps the event id for the later claim.
 */
#include "client/rewards/DailyQuest.h"

#include "UiBits.h"
#include "client/rewards/DailyQuestReward.h"
#include "client/rewards/RewardRules.h"
#include "engine/core/Registry.h"

namespace velmora {

namespace {

// Passes e.id, the id of the player's own event and not of its definition in gameEvent, because
// SetUpQuestReward stores it for the submit request.
void ShowRewards(const engine::Ref<engine::GameObject>& panel, const PlayerGameEvent& e) {
  engine::GameObject* p = panel.get();
  if (p == nullptr || !e.gameEvent || !e.gameEvent->rewards) return;
  auto* display = p->GetComponentInChildren<DailyQuestReward>(true);
  if (display == nullptr) return;
  for (const auto& r : *e.gameEvent->rewards)
    if (r) display->SetUpQuestReward(*r, e.id);
}

}  // namespace

void DailyQuest::Reflect(engine::TypeBuilder& t) {
  t.Field("Description", &DailyQuest::Description)
      .Field("Progress", &DailyQuest::Progress)
      .Field("NotFinishedPanel", &DailyQuest::NotFinishedPanel)
      .Field("FinishedPanel", &DailyQuest::FinishedPanel)
      .Field("ClaimButton", &DailyQuest::ClaimButton)
      .Field("ImageDone", &DailyQuest::ImageDone);
}

void DailyQuest::SetupQest(const PlayerGameEvent& e) {
  if (!e.gameEvent) return;
  if (e.gameEvent->description)
    rewards::SetText(Description, rewards::DescribeQuest(*e.gameEvent->description,
                                                         e.gameEvent->conditionCount));
  const rewards::QuestState state = rewards::StateOf(e);
  rewards::Show(NotFinishedPanel, state == rewards::QuestState::InProgress);
  rewards::Show(FinishedPanel, state != rewards::QuestState::InProgress);
  if (state == rewards::QuestState::InProgress) {
    SetupFinished(e);
    ShowRewards(NotFinishedPanel, e);
    return;
  }
  rewards::Show(ClaimButton, state == rewards::QuestState::Reached);
  rewards::Show(ImageDone, state == rewards::QuestState::Claimed);
  ShowRewards(FinishedPanel, e);
}

// SetupQest calls this while the quest is in progress. With 3 of 5 done, the bar gets maximum 5
// and value 3, and its text reads "3 / 5".
void DailyQuest::SetupFinished(const PlayerGameEvent& e) {
  const int need = e.gameEvent ? e.gameEvent->conditionCount : 0;
  if (engine::ui::Slider* bar = Progress.get()) {
    bar->maxValue = float(need);
    bar->value = float(e.currentConditionCount);
    if (auto* t = bar->gameObject().GetComponentInChildren<engine::ui::Text>(true))
      t->text = std::to_string(e.currentConditionCount) + " / " + std::to_string(need);
  }
}

// DailyQuestReward calls this after a paid claim. It leaves the panels alone, because a claimable
// quest already shows FinishedPanel.
void DailyQuest::MarkClaimed() {
  rewards::Show(ClaimButton, false);
  rewards::Show(ImageDone, true);
}

}  // namespace velmora
