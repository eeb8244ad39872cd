/*
 * Turns presses on an up or down button into scrolling of a linked ScrollRectScript. A primary
 * pointer press starts a continuous scroll, which the script itself ends on release; a click that
 * comes without a mouse release, such as one from the keyboard, moves the view by one larger step.
 */
#include "client/presentation/ScrollButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"

namespace velmora {

void ScrollButton::Start() {
  if (auto* button = GetComponent<engine::ui::Button>())
    button->onClick.AddListener(*this, [this](const engine::Arg&) { Clicked(); });
}

void ScrollButton::OnPointerDown(engine::ui::PointerEventData& e) {
  // Only button 0 scrolls, matching the button whose release ends the scroll.
  if (e.button != 0) return;
  ScrollRectScript* view = scrollRect.get();
  if (view == nullptr) return;
  if (isDownButton) {
    view->ButtonDownIsPressed();
  } else {
    view->ButtonUpIsPressed();
  }
}

void ScrollButton::Clicked() {
  // A pointer's click ends a held press, which has scrolled already.
  if (engine::Input::GetMouseButtonUp(0)) return;
  ScrollRectScript* view = scrollRect.get();
  if (view == nullptr) return;
  if (isDownButton) {
    view->StepDown();
  } else {
    view->StepUp();
  }
}

void ScrollButton::Reflect(engine::TypeBuilder& t) {
  t.Field("scrollRect", &ScrollButton::scrollRect)
      .Field("isDownButton", &ScrollButton::isDownButton);
}

}  // namespace velmora
