#pragma once
// Button: runs onClick when the player clicks it (press and release on it) while interactable.
// Bindings come from the scene file; code adds listeners with onClick.AddListener. awakened()
// tells listeners of every button as it wakes (made on an active object, or first shown), for
// what every button of the game shares.
#include "engine/core/Event.h"
#include "engine/core/Signal.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Button : public Selectable, public IPointerClickHandler {
 public:
  Event onClick;

  static Signal<Button&>& awakened();

  void Awake() override;
  void OnPointerClick(PointerEventData& e) override;
  static void Reflect(TypeBuilder& t);
};

}  // namespace engine::ui
