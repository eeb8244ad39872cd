#pragma once
// ScrollRect: a scroll view. Its content moves inside the viewport (which clips it) when dragged,
// keeps moving with inertia after the release, and always stays within the viewport's bounds
// (Elastic behaves as Clamped). The mouse wheel moves it scrollSensitivity reference pixels a
// notch (a view that scrolls only sideways takes the wheel sideways). Normalized position (0, 0)
// is the lower-left end of the content, (1, 1) the upper-right.
#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/PointerEventData.h"

namespace engine::ui {

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 30;
  Vector2 velocity;

  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float v);
  void SetVerticalNormalizedPosition(float v);
  bool isDragging() const { return dragging_; }

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;
  void LateUpdate() override;
  static void Reflect(TypeBuilder& t);

 private:
  // Screen rectangles of the viewport and the content; false when either is missing.
  bool Bounds(Rect& view, Rect& cont) const;
  float ContentScale() const;
  void MoveContent(Vector2 screenDelta);
  void Clamp();

  bool dragging_ = false;
  Vector2 pointerStart_;
  Vector2 contentStart_;
  Vector2 lastPosition_;
};

}  // namespace engine::ui

template <>
struct engine::EnumNames<engine::ui::ScrollRect::MovementType> {
  using M = engine::ui::ScrollRect::MovementType;
  static constexpr std::array<std::pair<M, std::string_view>, 3> values{
      {{M::Unrestricted, "Unrestricted"}, {M::Elastic, "Elastic"}, {M::Clamped, "Clamped"}}};
};
