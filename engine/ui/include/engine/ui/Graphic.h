#pragma once
// Graphic: a UI component that draws into its RectTransform's rectangle and can be hit by the
// pointer (raycastTarget). Drawn by the UI system in hierarchy order inside each canvas.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/gfx/Font.h"
#include "engine/gfx/Painter.h"

namespace engine::ui {

struct DrawContext {
  gfx::Painter& painter;
  gfx::FontLibrary& fonts;
  float scale = 1;  // screen pixels per reference pixel of the canvas
  float alpha = 1;  // canvas-group opacity
};

gfx::Rgba8 ToRgba8(const Color& c, float alpha = 1.f);

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
  // Multiplied into the colour by widgets that show their state (pressed, disabled); not saved.
  Color stateTint = Color::white();

  // rect: screen pixels, y down. flipX/flipY: the object is mirrored by a negative scale.
  virtual void Draw(DrawContext& ctx, const gfx::RectF& rect, bool flipX, bool flipY) = 0;
  // True for a graphic drawn only outside the mask it sits in (and hit only there).
  virtual bool drawsOutsideMask() const { return false; }

  static void Reflect(TypeBuilder& t);
};

}  // namespace engine::ui
