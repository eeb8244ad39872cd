#pragma once
// WorldCharacter: the hero on the world map. It is placed where the player left it (the stored
// "WorldPosition"), walks to the point the player taps when nothing stands in the straight way,
// faces and animates by the direction it walks ("UP", "DOWN", "LEFT", "RIGHT"), moves in physics
// steps (twice as fast with premium) and keeps its position in the stored preferences. Main
// thread only.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/world/Animator.h"
#include "engine/world/Camera.h"
#include "engine/world/Grid.h"

namespace velmora {

class MoveWorldCamera;

class WorldCharacter : public engine::Component {
 public:
  static constexpr float heroZ = 100.f;

  engine::Ref<engine::world::Camera> cam;
  engine::Ref<engine::world::Tilemap> map;
  engine::Vector3 target;
  float speed = 0.03f;  // world units per physics step
  engine::Vector3 savedpostion;
  engine::Ref<engine::world::Animator> Animator;
  engine::Ref<MoveWorldCamera> worldCamera;

  // The camera's start position for a hero at `hero` with the camera at `camera`.
  static engine::Vector3 BlockMove(engine::Vector3 hero, engine::Vector3 camera);
  // The walk parameters for a hero at `hero` walking to `to`: up, down, left, right.
  struct Facing {
    bool up = false, down = false, left = false, right = false;
    bool operator==(const Facing&) const = default;
  };
  static Facing FacingFor(engine::Vector3 hero, engine::Vector3 to);
  // One physics step from `from` toward `to` with the step length (see the movement rule).
  static engine::Vector3 Step(engine::Vector3 from, engine::Vector3 to, float step, float dt);
  // The step length of this physics step: `speed`, doubled by an active premium.
  float StepLength() const;

  // Handles a tap released at a screen point (what Update does with the pointer).
  void Tap(engine::Vector2 screenPoint);

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void Animate();
  void SavePosition();
  std::string lastSaved_;
};

}  // namespace velmora
