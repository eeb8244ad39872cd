#pragma once
// Reminders while the game is in the background: losing focus schedules three local
// notifications (free chest in 8 hours, daily reward in 24, a week in 168); regaining it
// withdraws every pending one. One instance lives for the whole game: it keeps its object across
// screen changes, and a second one (the sign-in screen opened again) removes itself.
#include "engine/core/Component.h"

namespace velmora {

class Notifications : public engine::Component {
 public:
  // The opening-data text every reminder carries.
  static constexpr const char* kOpeningData = "velmora-reminder";

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool hasFocus) override;
};

}  // namespace velmora
