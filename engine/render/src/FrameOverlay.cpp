/*
 * Keeps a frame counter and one toast in a single shared object and paints them as text in boxes.
 * Callers report frames through CountFrame and messages through ShowToast; Record later draws
 * whatever is current on top of what the painter already holds. Nothing here reads a clock, so the
 * times passed in must all come from the same one.
 */
#include "engine/render/FrameOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/gfx/Screen.h"
#include "engine/ui/Look.h"
#include "engine/ui/UiSystem.h"

namespace engine::render {

FrameOverlay& FrameOverlay::Get() {
  static FrameOverlay overlay;
  return overlay;
}

void FrameOverlay::Reset() {
  *this = FrameOverlay();
}

void FrameOverlay::CountFrame(double now, double workMs) {
  if (windowStart_ < 0) {  // the first frame only starts the count
    windowStart_ = now;
    return;
  }
  // Counted before the division below, which therefore never divides by zero. 30 frames with 63 ms
  // of work in 0.5 s give 60 fps and 2.1 ms.
  ++framesInWindow_;
  workInWindow_ += workMs;
  const double span = now - windowStart_;
  if (span < 0.5) return;
  char text[64];
  std::snprintf(text, sizeof text, "%ld fps \u00b7 %.1f ms", std::lround(framesInWindow_ / span),
                workInWindow_ / framesInWindow_);
  fpsText_ = text;
  windowStart_ = now;
  framesInWindow_ = 0;
  workInWindow_ = 0;
}

void FrameOverlay::ShowToast(std::string text, double now) {
  toast_ = std::move(text);
  // A new toast replaces the old one at once. Shown at 10 s, it lasts while now is below 13 s.
  toastUntil_ = now + kToastSeconds;
}

std::string FrameOverlay::toast(double now) const {
  return now < toastUntil_ ? toast_ : std::string();
}

void FrameOverlay::Box(gfx::Painter& painter, Label& label, const std::string& text, int size,
                       bool toast) {
  gfx::FontLibrary& fonts = ui::UiSystem::Get().fonts();
  // The layout is kept from frame to frame and made anew only for another text or size.
  if (label.text != text || label.size != size) {
    label.text = text;
    label.size = size;
    gfx::TextStyle style;
    style.size = size;
    style.colour = toast ? ui::look::kInk : ui::look::kText;
    style.bold = !toast;
    const gfx::TextRun run{text, style};
    gfx::LayoutOptions options;
    options.width = static_cast<float>(painter.width()) * 0.8f;
    options.wrap = toast;
    options.family = toast ? gfx::FontFamily::Serif : gfx::FontFamily::Sans;
    gfx::LayoutText(fonts, std::span(&run, 1), options, label.layout);
  }
  const float pad = std::round(size * 0.6f);
  const float w = label.layout.usedWidth + 2 * pad, h = label.layout.usedHeight + 2 * pad;
  const float sw = static_cast<float>(painter.width()), sh = static_cast<float>(painter.height());
  const float x = toast ? std::round((sw - w) / 2) : std::round(pad);
  const float y = toast ? std::round(sh - h - size * 2.f) : std::round(pad);
  if (toast) {
    // A parchment slip in a thin gold frame.
    const float b = std::max(1.f, std::round(size / 8.f));
    // Drawn first and b larger on every side, so the slip painted over it leaves a frame.
    painter.FillRect({x - b, y - b, x + w + b, y + h + b}, ui::look::kGoldDark);
    painter.FillGradient({x, y, x + w, y + h}, ui::look::kParchment, ui::look::kParchmentDark);
  } else {
    gfx::Rgba8 shade = ui::look::kNight;
    shade.a = 210;
    painter.FillRect({x, y, x + w, y + h}, shade);
  }
  gfx::DrawText(painter, label.layout, x + pad, y + pad);
}

void FrameOverlay::Record(gfx::Painter& painter, double now) {
  // What was recorded before may have left a clip set.
  painter.ResetClip();
  // Sizes stay at their smallest up to a height of 720 and grow from there: at 1080 the scale is
  // 1.5, the counter 21 and the toast 27.
  const float scale = std::max(1.f, static_cast<float>(painter.height()) / 720.f);
  if (fpsVisible_ && !fpsText_.empty())
    Box(painter, fpsLabel_, fpsText_, static_cast<int>(std::lround(14 * scale)), false);
  if (now < toastUntil_ && !toast_.empty())
    Box(painter, toastLabel_, toast_, static_cast<int>(std::lround(18 * scale)), true);
}

}  // namespace engine::render
