#pragma once
// Canvas: the root of a screen-space overlay. Its rectangle always covers the screen; its content
// is laid out in reference pixels (1280x720 by default) and scaled to the window: the scale
// blends the width and height ratios by matchWidthOrHeight (0 width, 1 height), in log space.
// Canvases draw in ascending sortingOrder (ties: hierarchy order), so the highest is on top. A
// canvas below another canvas with overrideSorting set draws in its own order.
#include "engine/core/Component.h"
#include "engine/core/Vector.h"

namespace engine::ui {

class Canvas : public Component {
 public:
  int sortingOrder = 0;
  bool overrideSorting = false;
  Vector2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;

  // Screen pixels per reference pixel for the current screen, times the player's UI scale.
  float scaleFactor() const;
  // The player's UI scale (1 by default; the window sets it from the stored preferences) that
  // makes every canvas larger on big screens.
  static float uiScale();
  static void SetUiScale(float scale);
  // Root canvases and overriding nested ones; others belong to the canvas above them.
  bool isRootCanvas() const;

  void OnEnable() override;
  void OnDisable() override;
  static void Reflect(TypeBuilder& t);
};

// Fades and switches off a whole branch: alpha multiplies every graphic below, interactable false
// makes every widget below ignore the player, blocksRaycasts false lets the pointer through.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  static void Reflect(TypeBuilder& t);
};

// Clips drawing and pointer hits of everything below to this object's rectangle.
class RectMask2D : public Component {
 public:
  static void Reflect(TypeBuilder&) {}
};

}  // namespace engine::ui
