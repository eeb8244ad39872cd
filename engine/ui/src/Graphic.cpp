/*
 * Turns a float colour and an extra alpha into clamped, rounded 8-bit channels, and registers the
 * fields that derived graphics share.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

gfx::Rgba8 ToRgba8(const Color& c, float alpha) {
  auto b = [](float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
  };
  return {b(c.r), b(c.g), b(c.b), b(c.a * alpha)};
}

void Graphic::Reflect(TypeBuilder& t) {
  t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace engine::ui
