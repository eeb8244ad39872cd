#pragma once
// Selectable: the base of the widgets the player operates. It is interactable when its own switch
// and every CanvasGroup above it allow; its target graphic is tinted by its state: disabled,
// pressed, highlighted (the pointer is over it), selected (it has the keyboard focus), normal.
// Without a target graphic the graphic on its own object is tinted.
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEventData.h"

namespace engine::ui {

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  Color normalColor = Color::white();
  Color highlightedColor{0.9f, 0.9f, 0.9f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.9f, 0.9f, 0.9f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool IsInteractable() const;
  // The pointer is over this widget (or something inside it).
  bool IsHighlighted() const;
  bool IsPressed() const { return pressed_; }
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void LateUpdate() override;

  static void Reflect(TypeBuilder& t);

 protected:
  bool pressed_ = false;
};

}  // namespace engine::ui
