#pragma once
// A blink of a cell's picture between its own colour and highlightColor while a view it admits
// is dragged.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"

namespace velmora {

class Highlight : public engine::Component {
 public:
  float blinkPeriod = 1;
  engine::Color highlightColor = engine::Color{0, 0, 0, 1};
  engine::Ref<engine::ui::Image> highlightTargetUI;
  engine::Color originColor = engine::Color::white();

  void StartHighlight();
  void StopHighlight();
  bool blinking() const { return blinking_; }

  void OnDestroy() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  engine::Routine Blink();
  bool captured_ = false;
  bool blinking_ = false;
  engine::Coroutine blink_;
};

}  // namespace velmora
