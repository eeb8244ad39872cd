#pragma once
// RectTransform: the Transform of a UI object. Its rectangle is placed by anchors (fractions of the
// parent's rectangle), a pivot (fraction of its own rectangle) and a size delta, as in the usual
// UI layout model:
//   size          = parentSize * (anchorMax - anchorMin) + sizeDelta
//   localPosition = parentRect.min + parentSize * lerp(anchorMin, anchorMax, pivot)
//                   + anchoredPosition
// A RectTransform under a plain Transform (a canvas root) uses an empty parent rectangle, so its
// size is sizeDelta. Main thread only.
#include "engine/core/Rect.h"
#include "engine/core/Transform.h"

namespace engine {

class RectTransform final : public Transform {
 public:
  RectTransform() : Transform(true) {}

  Vector2 anchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 v) { anchorMin_ = v; }
  Vector2 anchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 v) { anchorMax_ = v; }
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 v) { pivot_ = v; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 v) { sizeDelta_ = v; }
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vector2 v) { anchoredPosition_ = v; }

  // Lower-left and upper-right corners relative to the anchors.
  Vector2 offsetMin() const;
  void SetOffsetMin(Vector2 v);
  Vector2 offsetMax() const;
  void SetOffsetMax(Vector2 v);

  // The rectangle in this object's local space (its origin is the pivot).
  Rect rect() const;
  // Corners in world space: lower-left, upper-left, upper-right, lower-right.
  void GetWorldCorners(Vector3 corners[4]) const;

  // Where the anchors put the pivot, in the parent's local space (without anchoredPosition).
  Vector2 AnchorReference() const;

 private:
  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
  Vector2 anchoredPosition_{};
};

}  // namespace engine
