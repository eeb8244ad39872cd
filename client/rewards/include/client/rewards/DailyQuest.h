#pragma once
// DailyQuest: one entry of a quests or achievements list: description, progress, the rewards
// (in the panel for a quest in progress or the one for a reached quest) and the claim state.
#include "client/net/Records.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace velmora {

class DailyQuest : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> Description;
  engine::Ref<engine::ui::Slider> Progress;
  engine::Ref<engine::GameObject> NotFinishedPanel, FinishedPanel, ClaimButton, ImageDone;

  void SetupQest(const PlayerGameEvent& e);
  void SetupFinished(const PlayerGameEvent& e);
  // After a successful claim.
  void MarkClaimed();
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
