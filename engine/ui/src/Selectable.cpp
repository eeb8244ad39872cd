/*
 * Keeps track of whether a widget is pressed, hovered, selected or disabled, and tints a graphic
 * to match. The pointer handlers only store the pressed flag; LateUpdate works out the rest
 * afresh, so a change in a parent group or in the selection needs no notification.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {

bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  // The walk begins at the object itself and goes up to the root. One enabled group that is not
  // interactable blocks everything below it.
  for (const GameObject* o = &gameObject(); o; o = o->transform().parentObject())
    if (auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled() && !g->interactable)
      return false;
  return true;
}

void Selectable::OnPointerDown(PointerEventData&) {
  // A press on a disabled widget isn't remembered, so enabling it while the button is held doesn't
  // show it as pressed.
  pressed_ = IsInteractable();
}
void Selectable::OnPointerUp(PointerEventData&) {
  pressed_ = false;
}

bool Selectable::IsHighlighted() const {
  const GameObject* over = EventSystem::current().hoveredGameObject();
  // Hovering a child, such as a label, counts as hovering the widget.
  return over != nullptr && (over == &gameObject() || over->transform().IsChildOf(transform()));
}

void Selectable::LateUpdate() {
  // Without a target of its own, the widget's own picture shows its state.
  Graphic* g = targetGraphic ? targetGraphic.get() : gameObject().GetComponent<Graphic>();
  if (g == nullptr) return;
  const bool selected = EventSystem::current().currentSelectedGameObject() == &gameObject();
  // The order is the priority: disabled hides pressed, which hides highlighted, then selected.
  g->stateTint = !IsInteractable() ? disabledColor
                 : pressed_        ? pressedColor
                 : IsHighlighted() ? highlightedColor
                 : selected        ? selectedColor
                                   : normalColor;
}

void Selectable::Reflect(TypeBuilder& t) {
  t.Field("interactable", &Selectable::interactable)
      .Field("targetGraphic", &Selectable::targetGraphic)
      .Field("normalColor", &Selectable::normalColor)
      .Field("highlightedColor", &Selectable::highlightedColor)
      .Field("pressedColor", &Selectable::pressedColor)
      .Field("selectedColor", &Selectable::selectedColor)
      .Field("disabledColor", &Selectable::disabledColor);
}

}  // namespace engine::ui
