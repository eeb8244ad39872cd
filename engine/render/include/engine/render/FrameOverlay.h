#pragma once
// What the window draws over the game: the frame counter (F3) in the top-left corner, and a
// short toast at the bottom that says what just happened ("Screenshot saved to …"). Times are
// seconds of real time, given by the caller. Not part of screenshots. Main thread only.
#include <string>

#include "engine/gfx/Painter.h"
#include "engine/gfx/TextLayout.h"

namespace engine::render {

class FrameOverlay {
 public:
  static FrameOverlay& Get();

  bool fpsVisible() const { return fpsVisible_; }
  void SetFpsVisible(bool visible) { fpsVisible_ = visible; }

  // One frame ran, its work (events, the engine's frame, drawing) taking workMs of real time.
  void CountFrame(double now, double workMs);
  // "60 fps · 2.1 ms": frames run in the last half second, and their mean work. Empty until the
  // first half second has passed.
  const std::string& fpsText() const { return fpsText_; }

  void ShowToast(std::string text, double now);
  // The toast still showing at `now`, or empty.
  std::string toast(double now) const;

  // Records the counter (when shown) and the toast (while it shows) on top of a frame.
  void Record(gfx::Painter& painter, double now);
  // Forgets the counter and the toast (tests, a new window).
  void Reset();

  static constexpr double kToastSeconds = 3.0;

 private:
  struct Label {
    std::string text;
    int size = 0;
    gfx::TextLayoutResult layout;
  };
  void Box(gfx::Painter& painter, Label& label, const std::string& text, int size, bool toast);

  bool fpsVisible_ = false;
  std::string fpsText_;
  double windowStart_ = -1;
  int framesInWindow_ = 0;
  double workInWindow_ = 0;
  std::string toast_;
  double toastUntil_ = 0;
  Label fpsLabel_, toastLabel_;
};

}  // namespace engine::render
