/*
 * Draws an optional sprite into a rectangle: the colour is multiplied by the state tint and the
 * context's alpha, the target shrinks if the sprite's proportions must hold, and the image type
 * picks the painter call. A sliced image without a border is drawn as a simple one.
 */
#include "engine/ui/Image.h"

#include <algorithm>

namespace engine::ui {

void Image::Draw(DrawContext& ctx, const gfx::RectF& rect, bool flipX, bool flipY) {
  const Color c{color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b,
                color.a * stateTint.a};
  const gfx::Rgba8 tint = ToRgba8(c, ctx.alpha);
  // Tested after rounding to 8 bits, so an alpha below half a step also skips the draw.
  if (tint.a == 0) return;
  const gfx::Sprite* s = sprite.get();
  const gfx::Bitmap* tex = s ? s->texture.get() : nullptr;
  gfx::RectF dst = rect;
  if (preserveAspect && s && s->rect.width() > 0 && s->rect.height() > 0) {
    const float aspect = s->rect.width() / s->rect.height();
    const float w = rect.width(), h = rect.height();
    // A 200x100 sprite has aspect 2. In a 300x100 rectangle 3 > 2, so the width becomes 200 and x0
    // moves right by 50 to centre it. The floor on h avoids a division by zero.
    if (w / std::max(h, 1e-3f) > aspect) {
      const float nw = h * aspect;
      dst.x0 += (w - nw) / 2, dst.x1 = dst.x0 + nw;
    } else {
      const float nh = w / aspect;
      dst.y0 += (h - nh) / 2, dst.y1 = dst.y0 + nh;
    }
  }
  switch (type) {
    case ImageType::Sliced:
      if (s && !s->border.empty()) {
        ctx.painter.DrawNineSlice(tex, s->border, dst, ctx.scale, tint);
        return;
      }
      break;
    case ImageType::Filled:
      ctx.painter.DrawFilled(tex, dst, tint,
                             {static_cast<gfx::FillMethod>(fillMethod), fillOrigin,
                              std::clamp(fillAmount, 0.f, 1.f), fillClockwise});
      return;
    case ImageType::Simple:
      break;
  }
  const gfx::RectF src = s ? s->rect : gfx::RectF{};
  ctx.painter.DrawImage(tex, src, dst, tint, flipX, flipY);
}

void Image::Reflect(TypeBuilder& t) {
  Graphic::Reflect(t);
  t.Field("sprite", &Image::sprite)
      .Field("type", &Image::type)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillAmount", &Image::fillAmount)
      .Field("fillClockwise", &Image::fillClockwise)
      .Field("preserveAspect", &Image::preserveAspect);
}

void RevertMask::Reflect(TypeBuilder& t) {
  Image::Reflect(t);
}

}  // namespace engine::ui
