#pragma once
// Image: a sprite (or a plain colour without one) drawn stretched, nine-sliced or partly filled.
#include "engine/gfx/SpriteField.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };

class Image : public Graphic {
 public:
  SpriteRef sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1;  // 0..1
  bool fillClockwise = true;
  bool preserveAspect = false;

  void Draw(DrawContext& ctx, const gfx::RectF& rect, bool flipX, bool flipY) override;
  static void Reflect(TypeBuilder& t);
};

// RevertMask: an image drawn inverted against the mask it sits in — only where the nearest
// clipping ancestor (a RectMask2D or a scroll view's viewport) does NOT cover, within what the
// masks further up allow: a dimmed backdrop with a window-sized hole, say. Without a mask above
// it, it draws as a plain image.
class RevertMask : public Image {
 public:
  bool drawsOutsideMask() const override { return true; }
  static void Reflect(TypeBuilder& t);
};

}  // namespace engine::ui

template <>
struct engine::EnumNames<engine::ui::ImageType> {
  static constexpr std::array<std::pair<engine::ui::ImageType, std::string_view>, 3> values{
      {{engine::ui::ImageType::Simple, "Simple"},
       {engine::ui::ImageType::Sliced, "Sliced"},
       {engine::ui::ImageType::Filled, "Filled"}}};
};
template <>
struct engine::EnumNames<engine::ui::FillMethod> {
  static constexpr std::array<std::pair<engine::ui::FillMethod, std::string_view>, 3> values{
      {{engine::ui::FillMethod::Horizontal, "Horizontal"},
       {engine::ui::FillMethod::Vertical, "Vertical"},
       {engine::ui::FillMethod::Radial360, "Radial360"}}};
};
