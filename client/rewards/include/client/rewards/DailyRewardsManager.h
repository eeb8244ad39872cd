#pragma once
// DailyRewardsManager: when its screen starts, offers the daily calendar once a whole day has
// passed since the last claim on this device (never before the hero is named); the realm checks
// the claim itself. Main thread only.
#include "client/net/Records.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace velmora {

class DailyRewardsButton;

class DailyRewardsManager : public engine::Component {
 public:
  engine::Ref<engine::GameObject> DailyRevardPanel, RewardsContent, ItemInfoWindows;
  engine::Ref<DailyRewardsButton> DayTemplate;

  void Start() override;
  void HandelDailyRevardEvent(const List<Ptr<PlayerGameEvent>>& events);
  static void Reflect(engine::TypeBuilder& t);

 private:
  engine::Coroutine pending_;
};

}  // namespace velmora
