#pragma once
// The world map's small helpers, for local maps and other scenes that want them:
//   GlobalMapMove  an alternative hero controller: it records the touched point as the target and
//                  starts the walk animation ("Walk") but moves nothing itself; touching an object
//                  tagged "NPC" registers a bot battle through the screen flow on "GM_Controller"
//   LocalMapNPC    a figure standing on a local map: it plays the idle strip "Skins/Idle" + its
//                  avatar_id and is scaled to 0.1 x 0.1
//   MoveCamera     a follow camera: keeps its start offset to `player` after every frame;
//                  zoom(n) makes the view 1 smaller for n != 0 and 1 larger for 0, unbounded
//   ClickController  a copy of the next of its effect templates (in turn) at each pressed world
//                  point, mirrored when half the screen width minus the point's x is not negative
// Main thread only.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/gfx/SpriteField.h"
#include "engine/world/Animator.h"
#include "engine/world/Camera.h"
#include "engine/world/Collider2D.h"

namespace velmora {

class GlobalMapMove : public engine::Component, public engine::world::ITriggerEnter2DHandler {
 public:
  engine::Ref<engine::world::Camera> cam;
  engine::Vector3 target;
  engine::Ref<engine::world::Animator> Animator;

  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(engine::world::Collider2D& other) override;
  static void Reflect(engine::TypeBuilder& t);
};

class LocalMapNPC : public engine::Component {
 public:
  int avatar_id = 0;
  int idleFrames = 4;  // frames side by side in the idle strip
  float framesPerSecond = 6;

  void Start() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  std::vector<engine::SpriteRef> frames_;
  float time_ = 0;
};

class MoveCamera : public engine::Component {
 public:
  engine::Ref<engine::GameObject> player;

  void zoom(int in);
  void Start() override;
  void LateUpdate() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  engine::Vector3 offset_;
};

class ClickController : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> effects;
  engine::Ref<engine::world::Camera> cam;

  // Whether an effect made at a world point is mirrored (x scale -1).
  static bool Mirrored(float halfScreenWidthPixels, float worldX);
  // Makes the next effect at the world point; null without templates.
  engine::GameObject* Spawn(engine::Vector3 world);
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  std::size_t next_ = 0;
};

}  // namespace velmora
