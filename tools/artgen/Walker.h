#pragma once
// The parts every walking figure shares, drawn on a 48x64 frame: the pose of a step, the shadow and
// legs, the body with its belt and arms, the head and its eyes. The figure's own cloak, hair and
// gear go between and over them.
#include "Canvas.h"

namespace artgen {

// One frame of a walk: dir 0 down (towards the viewer), 1 up, 2 left, 3 right; four frames per
// step cycle.
struct WalkPose {
  WalkPose(int dir, int frame);
  int dir;
  float swing;   // legs and arms
  float bob;     // the body rises on every other frame
  bool side;     // seen in profile
  float facing;  // +1 facing right, -1 left
};

// The shadow on the ground and both legs.
void WalkLegs(Canvas& c, const WalkPose& p, Col leg);
// The body, its belt and the arms.
void WalkBody(Canvas& c, const WalkPose& p, Col body, Col belt);
// The head, turned with the profile.
void WalkHead(Canvas& c, const WalkPose& p, Col skin);
// Both eyes seen from the front, one in profile, none from the back.
void WalkEyes(Canvas& c, const WalkPose& p);

}  // namespace artgen
