/*
 * Works out how many screen pixels one canvas unit covers, and keeps enabled canvases registered
 * with the UI system. The user scale is a single value shared by every canvas and multiplies each
 * one's own factor.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/gfx/Screen.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {
namespace {
float& UiScale() {
  static float scale = 1.f;
  return scale;
}
}  // namespace

float Canvas::uiScale() {
  return UiScale();
}
void Canvas::SetUiScale(float scale) {
  // NaN, infinity, zero and negative values fall back to 1.
  UiScale() = std::isfinite(scale) && scale > 0 ? scale : 1.f;
}

float Canvas::scaleFactor() const {
  const float rw = referenceResolution.x > 0 ? referenceResolution.x : 1280;
  const float rh = referenceResolution.y > 0 ? referenceResolution.y : 720;
  const float lw = std::log2(Screen::width() / rw);
  const float lh = std::log2(Screen::height() / rh);
  const float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
  // Blending logarithms gives a geometric mean: at 2560x720 against 1280x720 with a match of 0.5,
  // lw is 1 and lh is 0, so the factor is 2^0.5, about 1.41.
  return std::exp2(lw + (lh - lw) * m) * UiScale();
}

bool Canvas::isRootCanvas() const {
  if (overrideSorting) return true;
  GameObject* parent = gameObject().transform().parentObject();
  // The search starts at the parent, so the canvas does not find itself.
  return !parent || !parent->GetComponentInParent<Canvas>(true);
}

void Canvas::OnEnable() {
  UiSystem::Get().Register(this);
}
void Canvas::OnDisable() {
  UiSystem::Get().Unregister(this);
}

void Canvas::Reflect(TypeBuilder& t) {
  t.Field("sortingOrder", &Canvas::sortingOrder)
      .Field("overrideSorting", &Canvas::overrideSorting)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

void CanvasGroup::Reflect(TypeBuilder& t) {
  t.Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

}  // namespace engine::ui
