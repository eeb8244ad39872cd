/*
 * Draws the parts of a walking figure as distance-function shapes on a canvas whose y grows
 * downwards. A WalkPose is worked out once per frame and handed to each part, so legs, arms and
 * head move in step. Later shapes cover earlier ones, so the caller's order decides what shows on
 * top.
 */
#include "Walker.h"

#include <algorithm>
#include <cmath>

namespace artgen {

// Frames 0 to 3 give swing 0, 5, 0, -5 (the even ones up to rounding) and bob 0, -1, 0, -1. facing
// is -1 for dir 0 and 1 too, so it has a meaning only when side is set.
WalkPose::WalkPose(int d, int frame)
    : dir(d),
      swing(std::sin(frame * 3.14159f / 2) * 5.f),
      bob((frame % 2) ? -1.f : 0.f),
      side(d >= 2),
      facing(d == 3 ? 1.f : -1.f) {}

void WalkLegs(Canvas& c, const WalkPose& p, Col leg) {
  const float swing = p.swing, bob = p.bob;
  c.Flat([](float x, float y) { return SdEllipse(x, y, 24, 60, 12, 3); }, Hex(0x000000), 0.35f);
  if (p.side) {
    c.Shape([&](float x, float y) { return SdCapsule(x, y, 24, 42 + bob, 24 + swing, 57, 3.2f); },
            leg, 1.5f);
    c.Shape([&](float x, float y) { return SdCapsule(x, y, 24, 42 + bob, 24 - swing, 57, 3.2f); },
            Scale(leg, 0.8f), 1.5f);
  } else {
    // A step towards or away from the viewer shortens one leg: swing 5 lifts the left foot from 57
    // to 54, swing -5 the right.
    c.Shape(
        [&](float x, float y) {
          return SdCapsule(x, y, 19, 42 + bob, 19, 57 - std::max(0.f, swing) * 0.6f, 3.4f);
        },
        leg, 1.5f);
    c.Shape(
        [&](float x, float y) {
          return SdCapsule(x, y, 29, 42 + bob, 29, 57 - std::max(0.f, -swing) * 0.6f, 3.4f);
        },
        leg, 1.5f);
  }
}

void WalkBody(Canvas& c, const WalkPose& p, Col body, Col belt) {
  const float swing = p.swing, bob = p.bob;
  const bool side = p.side;
  c.Shape([&](float x, float y) { return SdBox(x, y, 24, 33 + bob, side ? 7 : 10, 11, 4); }, body,
          1.5f);
  c.Flat([&](float x, float y) { return SdBox(x, y, 24, 39 + bob, side ? 7 : 10, 1.5f); }, belt);
  if (side) {
    // The arm swings against the first leg, which goes to 24 + swing.
    c.Shape(
        [&](float x, float y) { return SdCapsule(x, y, 24, 26 + bob, 24 - swing, 40 + bob, 2.6f); },
        body, 1.5f);
  } else {
    for (int k : {-1, 1})
      c.Shape(
          [&](float x, float y) {
            return SdCapsule(x, y, 24 + k * 11, 25 + bob, 24 + k * 12, 38 + bob + k * swing * 0.4f,
                             2.6f);
          },
          body, 1.5f);
  }
}

void WalkHead(Canvas& c, const WalkPose& p, Col skin) {
  const float hx = 24 + (p.side ? p.facing * 1.5f : 0), hy = 15 + p.bob;
  c.Shape([&](float x, float y) { return SdCircle(x, y, hx, hy, 8); }, skin, 1.5f);
}

void WalkEyes(Canvas& c, const WalkPose& p) {
  const float bob = p.bob;
  if (p.dir == 0)
    for (int k : {-1, 1})
      c.Flat([&](float x, float y) { return SdCircle(x, y, 24 + k * 3, 16 + bob, 1.2f); },
             Hex(0x201410));
  if (p.side)
    c.Flat([&](float x, float y) { return SdCircle(x, y, 24 + p.facing * 5.5f, 16 + bob, 1.2f); },
           Hex(0x201410));
}

}  // namespace artgen
