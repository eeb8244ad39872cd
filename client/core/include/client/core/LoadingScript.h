#pragma once
// LoadingScript: the loading indicator of a screen. A bar counts the done steps of the
// process-wide loading list; the indicator hides itself once no step is left undone. Main thread
// only.
#include <map>
#include <string>

#include "client/state/GameState.h"
#include "engine/core/Component.h"
#include "engine/ui/Slider.h"

namespace velmora {

// The loading list (loadingList) is that of state::LoadingScript.
class LoadingScript : public engine::Component, public state::LoadingScript {
 public:
  engine::Ref<engine::ui::Slider> loadingSlider;

  void Awake() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
