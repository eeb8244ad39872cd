#pragma once
// Slider: a value between minValue and maxValue (whole numbers when asked), shown by the fill
// rectangle and the handle; the player sets it by pressing or dragging along it. SetValue clamps,
// rounds and reports the change through onValueChanged (a number); assigning `value` directly
// changes the display only.
#include "engine/core/Event.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Slider : public Selectable, public IDragHandler {
 public:
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  bool wholeNumbers = false;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Event onValueChanged;

  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  // 0..1 along the slider.
  float normalizedValue() const;

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void LateUpdate() override;
  static void Reflect(TypeBuilder& t);

 private:
  void Set(float v, bool notify);
  float Clamped(float v) const;
  void FollowPointer(const PointerEventData& e);
};

}  // namespace engine::ui
