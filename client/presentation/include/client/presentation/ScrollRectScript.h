#pragma once
// ScrollRectScript: on a scroll view with arrow buttons. While an arrow is held (MouseDown with
// the direction flag ButtonDownd or ButtonUp), each frame moves the view's vertical normalized
// position by sencetive (down lowers it, up raises it; down wins when both are set), kept within
// 0..1. Releasing the primary pointer stops the scrolling and clears the direction. Main thread
// only.
#include "engine/core/Component.h"
#include "engine/ui/ScrollRect.h"

namespace velmora {

class ScrollRectScript : public engine::Component {
 public:
  engine::Ref<engine::ui::ScrollRect> scrollRect;  // found on the same object when not set
  float sencetive = 0.01f;                         // normalized position units a frame
  bool MouseDown = false;
  bool ButtonDownd = false;
  bool ButtonUp = false;

  // Bound to the arrow buttons: start scrolling down / up until the pointer is released.
  void ButtonDownIsPressed();
  void ButtonUpIsPressed();
  void ScrollDown();
  void ScrollUp();
  // One keyboard press of an arrow: a step of ten frames' scrolling.
  void StepDown();
  void StepUp();

  void Start() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void Move(float by);
};

}  // namespace velmora
