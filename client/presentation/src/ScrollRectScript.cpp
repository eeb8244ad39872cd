/*
 * Scrolls a view while an up or down button is held, or by one step per call. The press methods
 * only set flags; Update reads them each frame and moves the view until mouse button 0 is
 * released. All movement ends in Move, which keeps the position in range.
 */
#include "client/presentation/ScrollRectScript.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Input.h"

namespace velmora {

namespace {
// One step equals this many frames of holding: with sencetive at 0.01, StepDown moves the view by
// 0.1.
constexpr int kFramesAKeyPress = 10;
}

void ScrollRectScript::Start() {
  if (scrollRect.get() == nullptr) scrollRect = GetComponent<engine::ui::ScrollRect>();
}

void ScrollRectScript::ButtonDownIsPressed() {
  MouseDown = true;
  ButtonDownd = true;
}

void ScrollRectScript::ButtonUpIsPressed() {
  MouseDown = true;
  ButtonUp = true;
}

void ScrollRectScript::Update() {
  // The release is checked before any movement, so the frame in which the button comes up no
  // longer scrolls.
  if (engine::Input::GetMouseButtonUp(0)) {
    MouseDown = false;
    ButtonDownd = false;
    ButtonUp = false;
  }
  if (!MouseDown) return;
  if (ButtonDownd) {
    ScrollDown();
  } else if (ButtonUp) {
    ScrollUp();
  }
}

void ScrollRectScript::ScrollDown() {
  Move(-sencetive);
}

void ScrollRectScript::ScrollUp() {
  Move(sencetive);
}

void ScrollRectScript::StepDown() {
  Move(-sencetive * kFramesAKeyPress);
}

void ScrollRectScript::StepUp() {
  Move(sencetive * kFramesAKeyPress);
}

void ScrollRectScript::Move(float by) {
  engine::ui::ScrollRect* view = scrollRect.get();
  if (view == nullptr) return;
  // The normalized position runs from 0 to 1, so a move past an end stops there: 0.95 + 0.1 gives
  // 1.
  view->SetVerticalNormalizedPosition(
      std::clamp(view->verticalNormalizedPosition() + by, 0.f, 1.f));
}

void ScrollRectScript::Reflect(engine::TypeBuilder& t) {
  t.Field("scrollRect", &ScrollRectScript::scrollRect)
      .Field("sencetive", &ScrollRectScript::sencetive)
      .Field("MouseDown", &ScrollRectScript::MouseDown)
      .Field("ButtonDownd", &ScrollRectScript::ButtonDownd)
      .Field("ButtonUp", &ScrollRectScript::ButtonUp);
  t.Method("ButtonDownIsPressed", &ScrollRectScript::ButtonDownIsPressed)
      .Method("ButtonUpIsPressed", &ScrollRectScript::ButtonUpIsPressed)
      .Method("ScrollDown", &ScrollRectScript::ScrollDown)
      .Method("ScrollUp", &ScrollRectScript::ScrollUp);
}

}  // namespace velmora
