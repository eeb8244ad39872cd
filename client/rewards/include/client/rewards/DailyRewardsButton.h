#pragma once
// DailyRewardsButton: one day of the daily calendar. Only today's day (IsCurrent) claims; a paid
// claim stores "LastDailyRewardTime" and closes the panel. Main thread only.
#include "client/net/Records.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

namespace velmora {

class DailyRewardsButton : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> Title, RewardCount;
  engine::Ref<engine::GameObject> FinishedBg, NotFinishedBg, IconGold, IconCrystals, IconItem,
      ConsumablesItem, Frame;
  bool IsCurrent = false;
  Ptr<velmora::PlayerGameEvent> PlayerGameEvent;

  void SetupRewardButton(const Ptr<velmora::PlayerGameEvent>& e, bool current);
  void GetReward();
  static void Reflect(engine::TypeBuilder& t);

 private:
  engine::Coroutine pending_;
};

}  // namespace velmora
