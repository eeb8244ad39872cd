#pragma once
// Button: runs onClick when the player clicks it (press and release on it) while interactable.
// Bindings come from the scene file; code adds listeners with onClick.AddListener.
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Button : public Selectable, public IPointerClickHandler {
 public:
  Event onClick;

  void OnPointerClick(PointerEventData& e) override;
  static void Reflect(TypeBuilder& t);
};

}  // namespace engine::ui
