/*
 * Blinks an image between its own colour and highlightColor until told to stop. StartHighlight
 * saves the colour and starts Blink; StopHighlight ends the coroutine and puts the saved colour
 * back, and both do nothing when already in that state.
 */
#include "client/inventory/Highlight.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace velmora {

void Highlight::StartHighlight() {
  if (!highlightTargetUI) highlightTargetUI = GetComponent<engine::ui::Image>();
  if (!highlightTargetUI || blinking_) return;
  // Captured once, so a later start cannot take a blended colour as the original.
  if (!captured_) {
    originColor = highlightTargetUI->color;
    captured_ = true;
  }
  blinking_ = true;
  blink_ = StartCoroutine(Blink());
}

void Highlight::StopHighlight() {
  if (!blinking_) return;
  blinking_ = false;
  StopCoroutine(blink_);
  if (highlightTargetUI) highlightTargetUI->color = originColor;
}

engine::Routine Highlight::Blink() {
  const double started = engine::Time::time();
  const float half = blinkPeriod > 0 ? blinkPeriod / 2 : 0.5f;
  while (blinking_) {
    co_await engine::WaitForEndOfFrame{};
    if (!highlightTargetUI) continue;
    const float t = static_cast<float>(engine::Time::time() - started);
    // With a blinkPeriod of 1, half is 0.5: t = 0.25 gives k = 0.5, t = 0.5 gives 1 and t = 1
    // gives 0 again.
    const float ping = half - std::fabs(std::fmod(t, 2 * half) - half);  // 0 .. half .. 0
    const float k = ping / half;
    const auto mix = [k](float a, float b) {
      return a + (b - a) * k;
    };
    highlightTargetUI->color = {
        mix(originColor.r, highlightColor.r), mix(originColor.g, highlightColor.g),
        mix(originColor.b, highlightColor.b), mix(originColor.a, highlightColor.a)};
  }
}

void Highlight::OnDestroy() {
  blinking_ = false;
}

void Highlight::Reflect(engine::TypeBuilder& t) {
  t.Field("blinkPeriod", &Highlight::blinkPeriod)
      .Field("highlightColor", &Highlight::highlightColor)
      .Field("highlightTargetUI", &Highlight::highlightTargetUI);
}

}  // namespace velmora
