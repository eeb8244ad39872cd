#pragma once
// RewardedVideo: a button offering 25 crystals for a video watched to the end, shown only while
// the realm lists a VIDEO event and the device cooldown (RewardPeriod minutes, stored under the
// key RewardName) has run out. The first such component started is `instance`, which pays videos
// requested with reward key 1. Main thread only.
#include <cstdint>
#include <string>

#include "client/net/Records.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

namespace velmora {

class RewardedVideo : public engine::Component {
 public:
  engine::Ref<engine::GameObject> AdButton;
  engine::Ref<engine::ui::Text> Timer;
  std::string RewardName = "VideoReward";
  int RewardPeriod = 10;
  std::int64_t timeToReward = 0;
  bool myreward = false;
  static RewardedVideo* instance;

  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Update() override;
  void GetVideoEvent();
  void HandelVideoEvent(const List<Ptr<PlayerGameEvent>>& events);
  void UpdateTime();
  void Rewarded();
  void RewardVideoResponseHandler(bool paid);
  // The payout of a finished video by the stored "RewardKey" (0 and 1 pay; others nothing).
  static void PayFinishedVideo();
  static void Reflect(engine::TypeBuilder& t);

 private:
  engine::Routine CheckVideo();
  bool hasEvent_ = false;
  engine::Coroutine pending_, check_, payout_;
};

}  // namespace velmora
