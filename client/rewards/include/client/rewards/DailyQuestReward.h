#pragma once
// DailyQuestReward: shows the rewards of one event (gold, crystals, an item, consumables) and
// claims it. Submit claims the panel's title quest; SubmitQuest claims a list entry's quest and
// reloads the panel. A refused claim leaves the claim button shown. Main thread only.
#include <cstdint>

#include "client/net/Records.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace velmora {

class DailyQuestReward : public engine::Component {
 public:
  engine::Ref<engine::GameObject> GoldIcon, CrystalIcon, Item, ConsumableTemplate;
  std::int64_t _eventId = 0;

  void SetUpQuestReward(const Reward& reward, std::int64_t eventId);
  void Submit();
  void SubmitQuest();
  static void Reflect(engine::TypeBuilder& t);

 private:
  engine::Coroutine pending_;
};

}  // namespace velmora
