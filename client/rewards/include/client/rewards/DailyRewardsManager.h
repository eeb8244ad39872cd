#pragma once
// DailyRewardsManager: when its screen starts, offers the daily calendar once a whole day has
// passed since the last claim on this device (never before the hero is named); the realm checks
// the claim itself. ShowCalendar (the screen's calendar button) shows it whenever the player
// asks, with the claimed days marked. Main thread only.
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
  void ShowCalendar();
  static void Reflect(engine::TypeBuilder& t);

 private:
  // Builds the panel's days afresh; `always`: also when every day is claimed.
  void Build(const List<Ptr<PlayerGameEvent>>& events, bool always);
  engine::Coroutine pending_;
};

}  // namespace velmora
