/*
 * Plays an entrance effect that eases scale, position and opacity from a starting look to the
 * resting look. PlayShow records the resting values, Update advances the clock, and Stop jumps to
 * the end. Apply computes from the recorded values rather than the current ones, so errors don't
 * build up over frames.
 */
#include "engine/ui/UiAnimation.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

namespace {
float EaseOut(float t) {
  // Fast at first, then slowing: 0.5 gives 1 - 0.125 = 0.875. The clamp also holds the result at 0
  // while the delay makes the input negative.
  const float u = 1 - std::clamp(t, 0.f, 1.f);
  return 1 - u * u * u;
}
}  // namespace

void UiAnimation::PlayShow() {
  auto* group = GetComponent<CanvasGroup>();
  // A canvas group is only added when there is a fade to show.
  if (group == nullptr && fromAlpha < 1) group = &gameObject().AddComponent<CanvasGroup>();
  if (!playing_) {  // a restart keeps the resting look it was heading for
    restScale_ = transform().localScale();
    if (transform().isRect())
      restPosition_ = static_cast<RectTransform&>(transform()).anchoredPosition();
    restAlpha_ = group != nullptr ? group->alpha : 1.f;
  }
  playing_ = true;
  elapsed_ = 0;
  // Applies the starting look at once, so the object isn't seen at rest before the first Update.
  Apply(0);
}

void UiAnimation::Stop() {
  // Needed because Apply writes the recorded resting values, which don't exist before the first
  // PlayShow.
  if (!playing_) return;
  playing_ = false;
  Apply(1);
}

float UiAnimation::progress() const {
  if (!playing_) return 1;
  // A zero duration counts as finished and avoids the division.
  if (duration <= 0) return 1;
  return EaseOut((elapsed_ - delay) / duration);
}

void UiAnimation::Update() {
  if (!playing_) return;
  elapsed_ += Time::deltaTime();
  const float eased = progress();
  if (elapsed_ >= delay + duration) {
    Stop();
    return;
  }
  Apply(eased);
}

void UiAnimation::OnDisable() {
  Stop();  // a window hidden mid-way comes back at rest, not half grown
}

void UiAnimation::Apply(float eased) {
  // A start of 0.8 is at 0.9 when eased is 0.5, and exactly 1 at the end.
  const float s = fromScale + (1 - fromScale) * eased;
  transform().SetLocalScale({restScale_.x * s, restScale_.y * s, restScale_.z});
  if (transform().isRect()) {
    auto& rt = static_cast<RectTransform&>(transform());
    rt.SetAnchoredPosition({restPosition_.x + fromOffset.x * (1 - eased),
                            restPosition_.y + fromOffset.y * (1 - eased)});
  }
  // Fades up to the recorded alpha, not to 1: from 0.5 with a rest of 0.8, the halfway value is
  // 0.4 + 0.2 = 0.6.
  if (auto* group = GetComponent<CanvasGroup>())
    group->alpha = fromAlpha * restAlpha_ + (1 - fromAlpha) * restAlpha_ * eased;
}

void UiAnimation::Reflect(TypeBuilder& t) {
  t.Field("duration", &UiAnimation::duration)
      .Field("delay", &UiAnimation::delay)
      .Field("fromScale", &UiAnimation::fromScale)
      .Field("fromAlpha", &UiAnimation::fromAlpha)
      .Field("fromOffset", &UiAnimation::fromOffset);
  t.Method("PlayShow", &UiAnimation::PlayShow).Method("Stop", &UiAnimation::Stop);
}

}  // namespace engine::ui
