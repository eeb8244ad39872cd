/*
 * Lays out a text, plain or with markup, and draws it with an optional shadow. Measuring and
 * drawing both go through Layout, which keeps one result together with the inputs it was made from
 * and rebuilds it only when one of them differs. The returned reference points at that single
 * cached result, so the next call with other inputs overwrites it. A new property that affects the
 * layout has to join both the comparison and the stored key.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/ui/RichText.h"

namespace engine::ui {

const gfx::TextLayoutResult& Text::Layout(gfx::FontLibrary& fonts, float widthPx, float heightPx,
                                          float scale) {
  // Cheap checks first, the text last: most frames nothing changed.
  const bool same = key_.fontSize == fontSize && key_.style == fontStyle && key_.font == font &&
                    key_.alignment == alignment && key_.h == horizontalOverflow &&
                    key_.v == verticalOverflow && key_.lineSpacing == lineSpacing &&
                    key_.width == widthPx && key_.height == heightPx && key_.scale == scale &&
                    key_.rich == supportRichText && key_.colour == color && key_.text == text;
  if (same) return layout_;
  // The values are matched by position, so their order has to follow the key's members.
  key_ = {text,
          fontSize,
          fontStyle,
          font,
          alignment,
          horizontalOverflow,
          verticalOverflow,
          lineSpacing,
          widthPx,
          heightPx,
          scale,
          supportRichText,
          color};
  gfx::TextStyle base;
  base.colour = ToRgba8(color);
  // The layout works in pixels: font size 14 at scale 1.5 gives 21. Very small results are raised
  // to 1.
  base.size = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
  base.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
  base.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
  if (supportRichText)
    ParseRichText(text, base, scale, runs_);
  else
    PlainRuns(text, base, runs_);
  gfx::LayoutOptions opt;
  opt.width = widthPx;
  opt.height = heightPx;
  opt.anchor = alignment;
  opt.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  opt.truncateVertically = verticalOverflow == VerticalWrapMode::Truncate;
  opt.lineSpacing = lineSpacing;
  opt.family = font;
  gfx::LayoutText(fonts, runs_, opt, layout_);
  return layout_;
}

float Text::PreferredHeight(gfx::FontLibrary& fonts, float widthPx, float scale) {
  // Layout reads the overflow mode from the member, so it is switched for this one call and put
  // back afterwards. With truncation off, the height of 0 cuts nothing and the full height is
  // reported. The mode is part of the key, so a truncated layout isn't reused here.
  const auto v = verticalOverflow;
  verticalOverflow = VerticalWrapMode::Overflow;
  // The measured layout takes the place of the one last drawn; Draw builds its own again if the
  // inputs differ.
  const float h = Layout(fonts, widthPx, 0, scale).usedHeight;
  verticalOverflow = v;
  return h;
}

void Text::Draw(DrawContext& ctx, const gfx::RectF& rect, bool, bool) {
  if (text.empty()) return;
  const auto& layout = Layout(ctx.fonts, rect.width(), rect.height(), ctx.scale);
  // Text colours come from the layout; the graphic's alpha and the group alpha fade them.
  if (shadowColor.a > 0) {
    // The y distance changes sign: a shadow distance of (1, -1) at scale 2 becomes dx 2 and dy 2.
    const float dx = shadowDistance.x * ctx.scale, dy = -shadowDistance.y * ctx.scale;
    const gfx::Rgba8 sc = ToRgba8(shadowColor, ctx.alpha);
    // Each shadow glyph is also faded by the alpha of its letter, so translucent text casts a
    // weaker shadow: alpha 128 for both gives 128 * 128 / 255 = 64.
    for (const auto& g : layout.glyphs)
      ctx.painter.DrawMask(g.glyph->mask,
                           static_cast<int>(std::lround(rect.x0 + g.x + dx)) + g.glyph->offsetX,
                           static_cast<int>(std::lround(rect.y0 + g.y + dy)) + g.glyph->offsetY,
                           {sc.r, sc.g, sc.b, static_cast<std::uint8_t>(sc.a * g.colour.a / 255)});
  }
  // Drawn after the shadow loop, so that the letters cover all the shadows, including those of
  // their neighbours.
  gfx::DrawText(ctx.painter, layout, rect.x0, rect.y0, ctx.alpha);
}

void Text::Reflect(TypeBuilder& t) {
  Graphic::Reflect(t);
  t.Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("fontStyle", &Text::fontStyle)
      .Field("font", &Text::font)
      .Field("alignment", &Text::alignment)
      .Field("horizontalOverflow", &Text::horizontalOverflow)
      .Field("verticalOverflow", &Text::verticalOverflow)
      .Field("lineSpacing", &Text::lineSpacing)
      .Field("supportRichText", &Text::supportRichText)
      .Field("shadowColor", &Text::shadowColor)
      .Field("shadowDistance", &Text::shadowDistance);
}

}  // namespace engine::ui
