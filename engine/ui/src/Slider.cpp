/*
 * Holds a number within a range, lets the pointer set it along a horizontal track, and shows it
 * through a fill and a handle. Set limits the value and reports changes, while LateUpdate derives
 * the visuals from the current value, so they also follow a value that was written directly.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

float Slider::Clamped(float v) const {
  // The limits may be given in reverse order, but std::clamp needs the lower one first.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
  v = Clamped(v);
  // An unchanged value raises no event, so a listener that sets the same value again doesn't loop.
  if (v == value) return;
  value = v;
  if (notify) onValueChanged.Invoke(value);
}

void Slider::SetMinValue(float v) {
  minValue = v;
  // Applying the old value again pulls it into the new range and notifies if it moved. Likewise,
  // lowering the maximum to 5 turns a value of 8 into 5.
  Set(value, true);
}
void Slider::SetMaxValue(float v) {
  maxValue = v;
  Set(value, true);
}

float Slider::normalizedValue() const {
  // Avoids dividing by an empty range. Reversed limits work below, as both differences change
  // sign.
  if (maxValue == minValue) return 0;
  return std::clamp((Clamped(value) - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::FollowPointer(const PointerEventData& e) {
  if (!IsInteractable()) return;
  // The track is the area the fill (or the handle) moves in, else the slider itself.
  const Transform* area = nullptr;
  if (fillRect && fillRect->parent())
    area = fillRect->parent();
  else if (handleRect && handleRect->parent())
    area = handleRect->parent();
  if (!area || !area->isRect()) area = &gameObject().transform();
  if (!area->isRect()) return;
  const Rect r = UiSystem::ScreenRect(static_cast<const RectTransform&>(*area));
  if (r.width <= 0) return;
  // A pointer at 150 on a track from 100 to 300 gives 0.25, which is 2.5 in a range from 0 to 10.
  // Positions beyond the ends stick to the limits.
  const float t = std::clamp((e.position.x - r.x) / r.width, 0.f, 1.f);
  SetValue(minValue + t * (maxValue - minValue));
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  FollowPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
  FollowPointer(e);
}

void Slider::LateUpdate() {
  Selectable::LateUpdate();
  const float n = normalizedValue();
  if (RectTransform* fill = fillRect.get()) {
    // Anchors are fractions of the parent, so the fill stretches from its left edge to n without
    // knowing its width. The y anchors are kept.
    fill->SetAnchorMin({0, fill->anchorMin().y});
    fill->SetAnchorMax({n, fill->anchorMax().y});
  }
  if (RectTransform* handle = handleRect.get()) {
    // Both x anchors get the same value, so the handle moves instead of stretching.
    handle->SetAnchorMin({n, handle->anchorMin().y});
    handle->SetAnchorMax({n, handle->anchorMax().y});
  }
}

void Slider::Reflect(TypeBuilder& t) {
  Selectable::Reflect(t);
  t.Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("value", &Slider::value)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Field("onValueChanged", &Slider::onValueChanged);
  t.Method("SetValue", &Slider::SetValue);
}

}  // namespace engine::ui
