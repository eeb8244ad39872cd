#pragma once
// WalkCycle: draws the hero's walk by swapping its sprite through the frames of the direction its
// animator walks in ("<sheet>_down_0" ... "<sheet>_right_3"); standing, it keeps the first frame
// of the last direction. With `followSkin` the frames are the hero's look: the built-in resources
// "<skinSheet><avatarId>_down_0" ..., loaded again whenever the pushed hero's avatarId changes; a
// look without walk frames keeps the scene's sheet. Main thread only.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/SpriteField.h"

namespace velmora {

class WalkCycle : public engine::Component {
 public:
  std::string sheet = "world/map/hero";
  int framesPerDirection = 4;
  float framesPerSecond = 8;
  bool followSkin = false;
  std::string skinSheet = "Skins/Walk";

  void Awake() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void FollowSkin();

  std::array<std::vector<engine::SpriteRef>, 4> frames_;  // down, up, left, right
  int skin_ = -1;  // the look whose frames are tried last; -1: none yet
  int direction_ = 0;
  float time_ = 0;
};

}  // namespace velmora
