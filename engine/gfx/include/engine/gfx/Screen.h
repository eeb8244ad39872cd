#pragma once
// Screen: the size of the drawing surface in pixels and its pixel density. The window (or the
// headless renderer) sets it before each frame; canvases scale to it and cameras map onto it.
// Main thread only.
namespace engine {

class Screen {
 public:
  static int width();
  static int height();
  // Drawable pixels per window point (2 on a high-density display).
  static float pixelDensity();
  static void Set(int width, int height, float pixelDensity = 1.f);
};

}  // namespace engine
