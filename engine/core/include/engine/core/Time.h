#pragma once
// Time: the one clock of the frame loop. In a window it follows the real clock; headless and in
// tests it is virtual: each frame is exactly one frame step (1/60 s by default) of real and scaled
// time, and nothing ever sleeps. Values are those of the current frame and change only when the
// next frame begins. Main thread only.
#include <cstdint>

namespace engine {

class Time {
 public:
  // Number of frames begun since the engine started (the first frame is 1).
  static std::int64_t frameCount();
  // Scaled seconds of the last frame; during FixedUpdate the fixed step.
  static float deltaTime();
  static float unscaledDeltaTime();
  // Physics step: 0.02 s.
  static float fixedDeltaTime();
  // Scaled seconds since start, at the beginning of this frame.
  static double time();
  static double unscaledTime();
  // Real (or virtual) seconds since start; advances only between frames on the virtual clock.
  static double realtimeSinceStartup();
  static float timeScale();
  static void SetTimeScale(float scale);  // negative values count as 0
};

}  // namespace engine
