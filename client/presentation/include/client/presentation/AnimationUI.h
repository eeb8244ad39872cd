#pragma once
// AnimationUI: on a window; each time the window is shown it plays the opening animation of its
// animation component (manager, found on the same object when not set). Main thread only.
#include "engine/core/Component.h"
#include "engine/ui/UiAnimation.h"

namespace velmora {

class AnimationUI : public engine::Component {
 public:
  engine::Ref<engine::ui::UiAnimation> manager;

  void OnEnable() override;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
