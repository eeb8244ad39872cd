#pragma once
// UiAnimation: the opening animation of a window. PlayShow brings the object from its start look
// to its resting look over `duration` seconds (0.5 by default) of the scaled clock, easing out:
// the scale grows from fromScale, the opacity (through a CanvasGroup on the object, added when
// missing) rises from fromAlpha, and the position slides in from fromOffset reference pixels
// away. The resting look is the one the object has when the animation starts; a PlayShow while
// one runs starts over from the start look towards the same resting look. Stop jumps to rest.
// Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Vector.h"

namespace engine::ui {

class UiAnimation : public Component {
 public:
  float duration = 0.5f;
  float delay = 0;
  float fromScale = 0.85f;
  float fromAlpha = 0;
  Vector2 fromOffset;

  void PlayShow();
  void Stop();
  bool isPlaying() const { return playing_; }
  // 0 at the start look, 1 at rest (eased).
  float progress() const;

  void Update() override;
  void OnDisable() override;
  static void Reflect(TypeBuilder& t);

 private:
  void Apply(float eased);

  bool playing_ = false;
  float elapsed_ = 0;
  Vector3 restScale_{1, 1, 1};
  Vector2 restPosition_;
  float restAlpha_ = 1;
};

}  // namespace engine::ui
