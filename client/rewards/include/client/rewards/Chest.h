#pragma once
// Chest: one chest of a quality. Opens with enough keys, for crystals, or (NORMAL after 8 hours,
// MAGIC after 24) for free; the free timer is kept on the device under "Chest_<QUALITY>" and
// restarts with every opening. The realm decides whether an opening is honoured. A free opening
// is followed by a rewarded video. Main thread only.
#include <cstdint>

#include "client/net/Records.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace velmora {

class ChestRewards;

class Chest : public engine::Component {
 public:
  velmora::QualityType QualityType = velmora::QualityType::NORMAL;
  engine::Ref<engine::ui::Slider> CountBar;
  engine::Ref<engine::ui::Text> CountText, SysMessage;
  engine::Ref<engine::GameObject> OpenButton, OpenButtonCrystals, FreeIcon, Timer, RewardWindow;
  Ptr<PlayerGameEvent> Event;
  std::int64_t timeToReward = 0;  // Unix seconds
  bool isFree = false;
  std::uintptr_t hash = 0;

  void OnEnable() override;
  void Update() override;
  void SetUp(const Ptr<PlayerGameEvent>& e);
  void UpdateInfo();
  void SetNewTime();
  void Submit();
  void Buy();
  void Handleresponse(const List<Ptr<Reward>>& rewards, bool bought);
  static void Reflect(engine::TypeBuilder& t);

 private:
  bool Timed() const;
  std::string Key() const;
  void Open(bool free, bool buy);
  engine::Coroutine pending_;
};

}  // namespace velmora
