/*
 * Works out a rectangle from anchors, pivot and size against the parent's rectangle; a parent that
 * is not a RectTransform counts as zero-sized. Nothing is cached, so rect() climbs the parents on
 * each call.
 */
#include "engine/core/RectTransform.h"

namespace engine {

Vector2 RectTransform::AnchorReference() const {
  const Transform* p = parent();
  Rect parentRect{};
  if (p && p->isRect()) parentRect = static_cast<const RectTransform*>(p)->rect();
  return parentRect.min() +
         Vector2::Scale(parentRect.size(), Vector2::Lerp(anchorMin_, anchorMax_, pivot_));
}

Rect RectTransform::rect() const {
  const Transform* p = parent();
  Vector2 parentSize{};
  if (p && p->isRect()) parentSize = static_cast<const RectTransform*>(p)->rect().size();
  // With a parent 200 wide, anchors 0 and 0.5 and a size delta of 10, the width is 110; a pivot of
  // 0.5 then puts x at -55.
  const Vector2 size = Vector2::Scale(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::offsetMin() const {
  return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_);
}

Vector2 RectTransform::offsetMax() const {
  return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2{1, 1} - pivot_);
}

void RectTransform::SetOffsetMin(Vector2 v) {
  const Vector2 offset = v - offsetMin();
  sizeDelta_ = sizeDelta_ - offset;
  // Keeps offsetMax fixed: with pivot 0.5, size 100 and position 0, moving offsetMin from -50 to
  // -30 gives size 80 and position 10, so offsetMax stays 50.
  anchoredPosition_ = anchoredPosition_ + Vector2::Scale(offset, Vector2{1, 1} - pivot_);
}

void RectTransform::SetOffsetMax(Vector2 v) {
  const Vector2 offset = v - offsetMax();
  sizeDelta_ = sizeDelta_ + offset;
  anchoredPosition_ = anchoredPosition_ + Vector2::Scale(offset, pivot_);
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  const Rect r = rect();
  const Vector2 local[4] = {
      {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  for (int i = 0; i < 4; ++i) corners[i] = TransformPoint(Vector3(local[i]));
}

}  // namespace engine
