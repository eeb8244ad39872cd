/*
 * Moves a content rect behind a viewport by dragging, by wheel or by normalized position, and
 * holds it within the viewport's edges. The drag handlers place the content directly, while
 * LateUpdate measures its speed during the drag and spends that speed as inertia afterwards. Clamp
 * has the last word on these movements. Bounds and velocity are in screen pixels but anchored
 * positions are in the content's own units, so ContentScale converts between the two.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

// Without a viewport, the object's own rect serves as one. On false the two rects may be unset and
// must not be read.
bool ScrollRect::Bounds(Rect& view, Rect& cont) const {
  RectTransform* c = content.get();
  if (!c) return false;
  const Transform& vt =
      viewport ? static_cast<const Transform&>(*viewport) : gameObject().transform();
  if (!vt.isRect()) return false;
  view = UiSystem::ScreenRect(static_cast<const RectTransform&>(vt));
  cont = UiSystem::ScreenRect(*c);
  return true;
}

// The result is above zero even for content scaled to nothing, because callers divide by it. The x
// scale stands for both axes.
float ScrollRect::ContentScale() const {
  const float s = content ? std::fabs(content->lossyScale().x) : 1.f;
  return s > 0 ? s : 1.f;
}

// Takes a distance in screen pixels: 10 pixels at scale 2 move the content by 5 units. Axes that
// may not scroll are dropped here, so callers needn't check them.
void ScrollRect::MoveContent(Vector2 d) {
  RectTransform* c = content.get();
  if (!c) return;
  if (!horizontal) d.x = 0;
  if (!vertical) d.y = 0;
  const float s = ContentScale();
  c->SetAnchoredPosition(c->anchoredPosition() + Vector2{d.x / s, d.y / s});
}

void ScrollRect::Clamp() {
  if (movementType == MovementType::Unrestricted) return;
  Rect view, cont;
  if (!Bounds(view, cont)) return;
  Vector2 d;
  // Content smaller than the viewport sticks to the top-left; larger content covers it.
  if (cont.width <= view.width)
    d.x = view.x - cont.x;
  else
    d.x = std::clamp(cont.x, view.x + view.width - cont.width, view.x) - cont.x;
  // Screen y grows upwards here, so the top edge is y plus height.
  const float top = view.y + view.height, ctop = cont.y + cont.height;
  if (cont.height <= view.height)
    d.y = top - ctop;
  else
    d.y = std::clamp(cont.y, view.y + view.height - cont.height, view.y) - cont.y;
  if (d.x != 0 || d.y != 0) {
    // Only the axis that hit an edge loses its speed; the other one keeps gliding.
    if (d.x != 0) velocity.x = 0;
    if (d.y != 0) velocity.y = 0;
    MoveContent(d);
  }
}

Vector2 ScrollRect::normalizedPosition() const {
  Rect view, cont;
  if (!Bounds(view, cont)) return {};
  auto axis = [](float vmin, float vsize, float cmin, float csize) {
    // Content that fits has no scroll range, and dividing by it would fail, so the answer is just
    // 0 or 1. Otherwise a view of 100 at 0 and content of 300 at -50 give 50 / 200 = 0.25.
    if (csize <= vsize) return vmin > cmin ? 1.f : 0.f;
    return std::clamp((vmin - cmin) / (csize - vsize), 0.f, 1.f);
  };
  return {axis(view.x, view.width, cont.x, cont.width),
          axis(view.y, view.height, cont.y, cont.height)};
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
  Rect view, cont;
  if (!Bounds(view, cont)) return;
  Vector2 d;
  // The inverse of the reading above: 0.25 with 200 to spare puts the content's edge at -50. An
  // axis whose content fits is left alone.
  if (cont.width > view.width)
    d.x = (view.x - std::clamp(p.x, 0.f, 1.f) * (cont.width - view.width)) - cont.x;
  if (cont.height > view.height)
    d.y = (view.y - std::clamp(p.y, 0.f, 1.f) * (cont.height - view.height)) - cont.y;
  MoveContent(d);
  velocity = {};
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) {
  SetNormalizedPosition({v, normalizedPosition().y});
}
void ScrollRect::SetVerticalNormalizedPosition(float v) {
  SetNormalizedPosition({normalizedPosition().x, v});
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != 0 || !content) return;
  dragging_ = true;
  pointerStart_ = e.position;
  contentStart_ = content->anchoredPosition();
  // Starts the speed measurement at the grab point, so earlier movement doesn't count towards it.
  lastPosition_ = contentStart_;
  velocity = {};
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || !content) return;
  const float s = ContentScale();
  // Worked out from the start of the drag rather than from the last event. Movement lost to
  // clamping thus doesn't add up, and the content stays tied to the pointer when it comes back.
  Vector2 target = contentStart_ + Vector2{(e.position.x - pointerStart_.x) / s,
                                           (e.position.y - pointerStart_.y) / s};
  if (!horizontal) target.x = contentStart_.x;
  if (!vertical) target.y = contentStart_.y;
  content->SetAnchoredPosition(target);
  Clamp();
}

void ScrollRect::OnScroll(PointerEventData& e) {
  Vector2 wheel = e.scrollDelta;
  // A plain wheel also drives a list that only scrolls sideways.
  if (!vertical && horizontal && wheel.x == 0) wheel = {-wheel.y, 0};
  // Turning the wheel towards the player shows what lies below: the content moves up.
  const float s = ContentScale();
  // MoveContent divides by the scale, so multiplying here makes the sensitivity count in the
  // content's own units.
  MoveContent({-wheel.x * scrollSensitivity * s, -wheel.y * scrollSensitivity * s});
  velocity = {};
  Clamp();
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  // The velocity is left standing; LateUpdate goes on with it as inertia.
  dragging_ = false;
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  const float dt = Time::unscaledDeltaTime();
  if (dragging_) {
    // Speed of the content while dragged, in screen pixels per second, carried into inertia.
    if (dt > 0) {
      const Vector2 moved = c->anchoredPosition() - lastPosition_;
      const float s = ContentScale();
      const Vector2 v{moved.x * s / dt, moved.y * s / dt};
      // Blends towards the new speed to smooth out jitter: a frame of 0.02 s takes over 20
      // percent. The cap stops a long frame from overshooting.
      velocity = Vector2::Lerp(velocity, v, {std::min(1.f, dt * 10), std::min(1.f, dt * 10)});
    }
  } else if (inertia && (velocity.x != 0 || velocity.y != 0)) {
    MoveContent(velocity * dt);
    // The rate is the share of speed left after one second, whatever the frame rate: 0.25 leaves
    // half after 0.5 s.
    const float k = std::pow(decelerationRate, dt);
    velocity = velocity * k;
    // The decay alone would only creep towards zero, so speeds below one pixel per second are cut
    // off.
    if (std::fabs(velocity.x) < 1) velocity.x = 0;
    if (std::fabs(velocity.y) < 1) velocity.y = 0;
  } else if (!inertia) {
    velocity = {};
  }
  Clamp();
  // Recorded after clamping, so the next speed sample starts from where the content really is.
  lastPosition_ = c->anchoredPosition();
}

void ScrollRect::Reflect(TypeBuilder& t) {
  t.Field("content", &ScrollRect::content)
      .Field("viewport", &ScrollRect::viewport)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .Field("movementType", &ScrollRect::movementType)
      .Field("inertia", &ScrollRect::inertia)
      .Field("decelerationRate", &ScrollRect::decelerationRate)
      .Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
}

}  // namespace engine::ui
