/*
 * Answers time queries from the current world's clock, or from a default one when there is no
 * world. During a fixed update, time and deltaTime switch to the fixed-step values, so the same
 * game code works in both kinds of update.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "World.h"

namespace engine {

namespace {
const TimeState kNoClock{};
const TimeState& Clock() {
  World* world = CurrentWorldOrNull();
  return world ? world->clock : kNoClock;
}
}  // namespace

std::int64_t Time::frameCount() {
  return Clock().frameCount;
}
float Time::deltaTime() {
  const TimeState& c = Clock();
  return static_cast<float>(c.inFixedUpdate ? World::kFixedStep * c.timeScale : c.deltaTime);
}
float Time::unscaledDeltaTime() {
  return static_cast<float>(Clock().unscaledDeltaTime);
}
float Time::fixedDeltaTime() {
  return static_cast<float>(World::kFixedStep);
}
double Time::time() {
  const TimeState& c = Clock();
  return c.inFixedUpdate ? c.fixedTime : c.time;
}
double Time::unscaledTime() {
  return Clock().unscaledTime;
}
double Time::realtimeSinceStartup() {
  return Clock().realtime;
}
float Time::timeScale() {
  return static_cast<float>(Clock().timeScale);
}
void Time::SetTimeScale(float scale) {
  // Negative scales become 0, so time can stop but not run backwards. Without a world the call
  // does nothing.
  if (World* world = CurrentWorldOrNull()) world->clock.timeScale = std::max(0.0f, scale);
}

}  // namespace engine
