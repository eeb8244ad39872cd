/*
 * Scrolls a ScrollRect by just enough to bring a newly selected control into view. It runs in
 * LateUpdate, ignores controls outside the scroll content, and compares the screen rectangles of
 * the control and the viewport.
 */
#include "client/rewards/KeepFocusInView.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"

namespace velmora {

void KeepFocusInView::LateUpdate() {
  engine::GameObject* focused = engine::ui::EventSystem::current().currentSelectedGameObject();
  if (focused == nullptr || focused == shown_.get()) return;
  const auto* scroll = GetComponent<engine::ui::ScrollRect>();
  engine::RectTransform* content = scroll ? scroll->content.get() : nullptr;
  if (content == nullptr || !focused->transform().IsChildOf(*content) ||
      !focused->transform().isRect())
    return;
  // Remembered even if no scrolling follows, so a new focus is handled once and the user can then
  // scroll away from it.
  shown_ = focused;
  const engine::Transform& vt = scroll->viewport
                                    ? static_cast<const engine::Transform&>(*scroll->viewport)
                                    : gameObject().transform();
  if (!vt.isRect()) return;
  // Screen rectangles have their origin at the lower left: a control below the view needs the
  // content moved up, one above it moved down.
  const engine::Rect view =
      engine::ui::UiSystem::ScreenRect(static_cast<const engine::RectTransform&>(vt));
  const engine::Rect item = engine::ui::UiSystem::ScreenRect(
      static_cast<const engine::RectTransform&>(focused->transform()));
  // With a view from 100 to 500, an item starting at 60 gives dy 40, and one ending at 530 gives
  // dy -30. The lower edge is tested first, so it wins if both stick out.
  float dy = 0;
  if (item.y < view.y)
    dy = view.y - item.y;
  else if (item.y + item.height > view.y + view.height)
    dy = view.y + view.height - (item.y + item.height);
  if (dy == 0) return;
  // dy is in screen units: at a scale of 2, a dy of 40 moves the content by 20. A zero scale is
  // replaced by 1 to avoid dividing by zero.
  const float scale = std::fabs(content->lossyScale().y);
  content->SetAnchoredPosition(content->anchoredPosition() +
                               engine::Vector2{0, dy / (scale > 0 ? scale : 1.f)});
}

}  // namespace velmora
