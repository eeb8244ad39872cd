#pragma once
// SetBackground: the one-shot background of a screen. When the screen starts, a non-zero stored
// "backgroundId" (written by the world map when a place is entered) whose picture exists becomes
// the picture of `background` (a canvas image or a world sprite), which is then shown; the
// preference is set back to 0, so the next screen starts with its own background. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace velmora {

class SetBackground : public engine::Component {
 public:
  engine::Ref<engine::GameObject> background;  // holds an Image or a SpriteRenderer

  void Start() override;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
