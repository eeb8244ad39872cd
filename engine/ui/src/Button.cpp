/*
 * Turns a click of button 0 on an interactable widget into onClick, and announces each awakening
 * button through one signal shared by all.
 */
#include "engine/ui/Button.h"

namespace engine::ui {

Signal<Button&>& Button::awakened() {
  static Signal<Button&> signal;
  return signal;
}

void Button::Awake() {
  Selectable::Awake();
  awakened().Emit(*this);
}

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != 0 || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::Reflect(TypeBuilder& t) {
  Selectable::Reflect(t);
  t.Field("onClick", &Button::onClick);
}

}  // namespace engine::ui
