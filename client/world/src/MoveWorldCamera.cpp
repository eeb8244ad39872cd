/*
 * Drags the world camera with the mouse and closes windows with Escape. A press stores the ground
 * point under the pointer, and while the button is held CameraMove shifts the camera to bring that
 * point back under it. The drag is refused while a listed window is open or when the press landed
 * on a widget. BlockMove keeps the camera within the map's limits.
 */
#include "client/world/MoveWorldCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"

namespace velmora {

void MoveWorldCamera::Reflect(engine::TypeBuilder& t) {
  t.Field("targetCameraPosition", &MoveWorldCamera::targetCameraPosition)
      .Field("cam", &MoveWorldCamera::cam)
      .Field("groundZ", &MoveWorldCamera::groundZ)
      .Field("OpenWindowList", &MoveWorldCamera::OpenWindowList);
}

bool MoveWorldCamera::CanMove() const {
  for (const auto& window : OpenWindowList)
    if (engine::GameObject* w = window.get(); w && w->activeInHierarchy()) return false;
  return true;
}

// Looks at where the press began, not where the pointer is now, so a drag that starts on a widget
// stays blocked after leaving it.
bool MoveWorldCamera::PressedOnWidgets() {
  return engine::ui::EventSystem::current().pointer().pointerPressRaycast.gameObject.get() !=
         nullptr;
}

engine::Vector3 MoveWorldCamera::GetWorldPosition(float z) const {
  const engine::Vector3 pointer = engine::Input::mousePosition();
  engine::world::Camera* c = cam.get();
  if (!c) return {pointer.x, pointer.y, z};
  return c->ScreenToPlanePoint({pointer.x, pointer.y}, z);
}

// Handles the axes separately and drops a step that would reach a limit instead of shortening it.
// With a right limit of 10 and the camera at 9, a step of 2 to the right becomes 0, while the y
// part still applies.
engine::Vector3 MoveWorldCamera::BlockMove(engine::Vector3 delta, engine::Vector3 camera) {
  if (delta.x + camera.x <= leftSide) delta.x = 0;
  if (delta.x + camera.x >= rightSide) delta.x = 0;
  if (delta.y + camera.y <= down) delta.y = 0;
  if (delta.y + camera.y >= top) delta.y = 0;
  return delta;
}

engine::Vector3 MoveWorldCamera::BlockMove(engine::Vector3 delta) const {
  return BlockMove(delta, transform().position());
}

// If the press was at ground x 5 and the pointer is now over 3, the camera moves by 2 and point 5
// is under the pointer again. That is why the target stays unchanged during the drag.
void MoveWorldCamera::CameraMove() {
  engine::Vector3 delta = targetCameraPosition - GetWorldPosition(groundZ);
  delta.z = 0;
  transform().SetPosition(transform().position() + BlockMove(delta));
}

void MoveWorldCamera::Start() {
  targetCameraPosition = transform().position();
}

void MoveWorldCamera::Update() {
  engine::Vector3 p = transform().position();
  // Restores the fixed height before the pointer is projected below, as the projection depends on
  // the camera's position.
  if (p.z != cameraZ) {
    p.z = cameraZ;
    transform().SetPosition(p);
  }
  // Escape closes the window shown last in the list.
  if (engine::Input::GetKeyDown(engine::KeyCode::Escape))
    for (auto it = OpenWindowList.rbegin(); it != OpenWindowList.rend(); ++it)
      if (engine::GameObject* w = it->get(); w && w->activeInHierarchy()) {
        w->SetActive(false);
        break;
      }
  // Must come before CameraMove: in the frame of the press the button also counts as held, and an
  // old target would make the camera jump.
  if (engine::Input::GetMouseButtonDown(0)) targetCameraPosition = GetWorldPosition(groundZ);
  if (engine::Input::GetMouseButton(0) && CanMove() && !PressedOnWidgets()) CameraMove();
}

}  // namespace velmora
