#pragma once
// DailyQuestManager: a quests panel (GameEventType QUEST: the day's title quest above the list)
// or an achievements panel (the list only), rebuilt from the realm's events each time it is
// shown. A failed load leaves the previous entries. Main thread only.
#include "client/net/Records.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace velmora {

class DailyQuestReward;
class DailyQuest;

class DailyQuestManager : public engine::Component {
 public:
  velmora::GameEventType GameEventType = velmora::GameEventType::QUEST;
  engine::Ref<DailyQuestReward> TitleRewards;
  engine::Ref<engine::GameObject> ClaimGeneralButton, ImageDone, QuetsContent;
  engine::Ref<DailyQuest> QuestTemplate;

  void OnEnable() override { GetQuests(); }
  void GetQuests();
  void HandleResponse(const List<Ptr<PlayerGameEvent>>& events);
  void HandleResponseAchievment(const List<Ptr<PlayerGameEvent>>& events);
  void DestroyChild(engine::GameObject* container);
  // After the title quest was claimed.
  void MarkTitleClaimed();
  static void Reflect(engine::TypeBuilder& t);

 private:
  void AddEntry(const PlayerGameEvent& e);
  engine::Coroutine pending_;
};

}  // namespace velmora
