#pragma once
// ScrollButton: an arrow button of a scroll view. Pressing it with the pointer starts scrolling
// its ScrollRectScript (down for isDownButton, up otherwise) until the pointer is released; a
// press from the keyboard (Enter or Space on the focused arrow) moves the view one step. Main
// thread only.
#include "client/presentation/ScrollRectScript.h"
#include "engine/core/Component.h"
#include "engine/ui/PointerEventData.h"

namespace velmora {

class ScrollButton : public engine::Component, public engine::ui::IPointerDownHandler {
 public:
  engine::Ref<ScrollRectScript> scrollRect;
  bool isDownButton = false;

  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void Start() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void Clicked();
};

}  // namespace velmora
