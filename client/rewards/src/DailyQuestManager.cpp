/*
 * Loads a list of quests or achievements and builds their entries in QuetsContent. GetQuests sends
 * the request and passes the reply to one of two handlers. For quests, the first GENERAL event
 * fills the title area and events of other kinds become entries; achievements have no title, so
 * each non-null event becomes an entry. Both handlers clear the old entries before adding new
 * ones, and a null reply leaves the display as it was.
 */
#include "client/rewards/DailyQuestManager.h"

#include "UiBits.h"
#include "client/net/APIManager.h"
#include "client/rewards/DailyQuest.h"
#include "client/rewards/DailyQuestReward.h"
#include "client/rewards/RewardRules.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"

namespace velmora {

void DailyQuestManager::Reflect(engine::TypeBuilder& t) {
  t.Field("GameEventType", &DailyQuestManager::GameEventType)
      .Field("TitleRewards", &DailyQuestManager::TitleRewards)
      .Field("ClaimGeneralButton", &DailyQuestManager::ClaimGeneralButton)
      .Field("ImageDone", &DailyQuestManager::ImageDone)
      .Field("QuetsContent", &DailyQuestManager::QuetsContent)
      .Field("QuestTemplate", &DailyQuestManager::QuestTemplate);
  t.Method("GetQuests", &DailyQuestManager::GetQuests);
}

void DailyQuestManager::GetQuests() {
  APIManager* api = APIManager::Find();
  if (api == nullptr) return;
  // The member GameEventType hides the enum of the same name, hence the velmora:: prefix. The
  // choice is fixed here so that the reply goes to the handler that matches the request; any type
  // but QUEST asks for achievements.
  const bool quests = GameEventType == velmora::GameEventType::QUEST;
  engine::Ref<DailyQuestManager> self(this);
  pending_ = StartCoroutine(api->GetEventByType(
      [self, quests](List<Ptr<PlayerGameEvent>> events) {
        DailyQuestManager* me = self.get();
        if (me == nullptr) return;
        if (quests)
          me->HandleResponse(events);
        else
          me->HandleResponseAchievment(events);
      },
      quests ? velmora::GameEventType::QUEST : velmora::GameEventType::ACHIEVEMENT));
}

void DailyQuestManager::DestroyChild(engine::GameObject* container) {
  if (container == nullptr) return;
  engine::Transform& t = container->transform();
  const DailyQuest* tpl = QuestTemplate.get();
  for (int i = 0; i < t.childCount(); ++i) {
    engine::Transform* child = t.GetChild(i);
    // The template may itself lie in the container; destroying it would leave AddEntry nothing to
    // copy.
    if (child == nullptr || (tpl && &tpl->gameObject() == &child->gameObject())) continue;
    engine::Object::Destroy(&child->gameObject());
  }
}

void DailyQuestManager::AddEntry(const PlayerGameEvent& e) {
  const DailyQuest* tpl = QuestTemplate.get();
  engine::GameObject* content = QuetsContent.get();
  if (tpl == nullptr || content == nullptr) return;
  DailyQuest& entry = engine::Instantiate(*tpl, &content->transform());
  // Named by the event's definition, so a quest keeps its name across reloads.
  if (e.gameEvent) entry.gameObject().SetName("Quest" + std::to_string(e.gameEvent->id));
  // The copy is switched on explicitly because the template may be inactive.
  entry.gameObject().SetActive(true);
  entry.SetupQest(e);
}

void DailyQuestManager::HandleResponse(const List<Ptr<PlayerGameEvent>>& events) {
  if (!events) return;
  Ptr<PlayerGameEvent> title;
  for (const auto& e : *events)
    if (e && e->gameEvent && e->gameEvent->kind == GameEventKind::GENERAL) {
      title = e;
      break;
    }
  if (title) {
    // StateOf gives Reached only when finished is false, so the claim button and the done image
    // are never shown together here. The search above has already checked title->gameEvent.
    const rewards::QuestState state = rewards::StateOf(*title);
    rewards::Show(ClaimGeneralButton, state == rewards::QuestState::Reached);
    rewards::Show(ImageDone, title->finished);
    if (title->gameEvent->rewards) {
      engine::log::Info("Reward:{}", title->gameEvent->rewards->size());
      if (DailyQuestReward* display = TitleRewards.get())
        for (const auto& r : *title->gameEvent->rewards)
          if (r) display->SetUpQuestReward(*r, title->id);
    }
  } else {
    // Without a title event there is nothing to claim, so marks left from an earlier reply are
    // hidden.
    rewards::Show(ClaimGeneralButton, false);
    rewards::Show(ImageDone, false);
  }
  DestroyChild(QuetsContent.get());
  for (const auto& e : *events)
    if (e && e->gameEvent && e->gameEvent->kind != GameEventKind::GENERAL) AddEntry(*e);
}

void DailyQuestManager::HandleResponseAchievment(const List<Ptr<PlayerGameEvent>>& events) {
  if (!events) return;
  DestroyChild(QuetsContent.get());
  for (const auto& e : *events)
    if (e) AddEntry(*e);
}

// Called after a paid title claim; gives the button and image the state a reload would give for a
// finished title, without a new request.
void DailyQuestManager::MarkTitleClaimed() {
  rewards::Show(ClaimGeneralButton, false);
  rewards::Show(ImageDone, true);
}

}  // namespace velmora
