#pragma once
// MoveWorldCamera: the map drag of the world screen. While the pointer is held the camera follows
// it, each axis kept inside fixed bounds (a move that would reach a bound is dropped on that axis,
// not shortened); while any window of OpenWindowList is shown the map is frozen, and the same test
// freezes tap-to-move and the location tip. Escape closes the last shown window of the list.
// Main thread only.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/world/Camera.h"

namespace velmora {

class MoveWorldCamera : public engine::Component {
 public:
  static constexpr float leftSide = -3.5f;
  static constexpr float rightSide = 3.0f;
  static constexpr float down = -1.0f;
  static constexpr float top = 19.0f;
  // The camera's depth, forced each frame (the hero stands at 100, in front of it).
  static constexpr float cameraZ = 99.f;

  engine::Vector3 targetCameraPosition;
  engine::Ref<engine::world::Camera> cam;
  float groundZ = 0;
  std::vector<engine::Ref<engine::GameObject>> OpenWindowList;

  // True when no window of OpenWindowList is shown.
  bool CanMove() const;
  // Whether the pointer's last press landed on the screen's widgets (buttons, windows, bars):
  // such a press and its release belong to them, not to the map, even when the widget has
  // closed in between.
  static bool PressedOnWidgets();
  // Where the ray from the camera through the pointer meets the plane at depth z.
  engine::Vector3 GetWorldPosition(float z) const;
  // The part of a drag delta the camera at `camera` may make.
  static engine::Vector3 BlockMove(engine::Vector3 delta, engine::Vector3 camera);
  engine::Vector3 BlockMove(engine::Vector3 delta) const;
  void CameraMove();

  void Start() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
