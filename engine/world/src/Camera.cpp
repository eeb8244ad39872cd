/*
 * Maps between screen pixels and world units for an orthographic camera looking along +z, and
 * keeps the list of enabled cameras. OnEnable and OnDisable maintain that list, and main picks
 * from it. The conversions read the screen size and the camera's position on each call, so nothing
 * needs refreshing after a resize or move.
 */
#include "engine/world/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/gfx/Screen.h"

namespace engine::world {
namespace {
std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}
float Dot(Vector3 a, Vector3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
}  // namespace

Plane::Plane(Vector3 n, Vector3 point) {
  const float len = std::sqrt(Dot(n, n));
  normal = len > 0 ? n * (1 / len) : Vector3{0, 0, 1};
  // Points on the plane satisfy Dot(normal, p) + distance = 0.
  distance = -Dot(normal, point);
}

// For the plane z = 0 and a ray from z = -10 along +z, num is 10 and denom 1, so enter is 10. A
// plane behind the origin gives false with a negative enter.
bool Plane::Raycast(const Ray& ray, float& enter) const {
  const float denom = Dot(normal, ray.direction);
  const float num = -Dot(normal, ray.origin) - distance;
  if (std::fabs(denom) < 1e-6f) {
    enter = 0;
    return false;
  }
  enter = num / denom;
  return enter > 0;
}

// The first enabled camera tagged MainCamera wins; failing that, the one enabled earliest.
Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : Cameras()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

const std::vector<Camera*>& Camera::allCameras() {
  return Cameras();
}

void Camera::OnEnable() {
  if (std::find(Cameras().begin(), Cameras().end(), this) == Cameras().end())
    Cameras().push_back(this);
}
void Camera::OnDisable() {
  std::erase(Cameras(), this);
}

int Camera::pixelWidth() const {
  return Screen::width();
}
int Camera::pixelHeight() const {
  return Screen::height();
}
float Camera::aspect() const {
  return static_cast<float>(pixelWidth()) / pixelHeight();
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
  const Vector3 c = transform().position();
  // The screen height spans twice orthographicSize: 1080 pixels at size 5.4 make 0.01 units per
  // pixel, so 100 pixels right of the middle is 1 unit.
  const float unitsPerPixel = 2 * orthographicSize / pixelHeight();
  return {c.x + (s.x - pixelWidth() / 2.f) * unitsPerPixel,
          c.y + (s.y - pixelHeight() / 2.f) * unitsPerPixel, c.z + s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 w) const {
  const Vector3 c = transform().position();
  const float pixelsPerUnit = pixelHeight() / (2 * orthographicSize);
  return {pixelWidth() / 2.f + (w.x - c.x) * pixelsPerUnit,
          pixelHeight() / 2.f + (w.y - c.y) * pixelsPerUnit, w.z - c.z};
}

Ray Camera::ScreenPointToRay(Vector3 s) const {
  Vector3 origin = ScreenToWorldPoint({s.x, s.y, 0});
  return {origin, {0, 0, 1}};
}

Vector3 Camera::ScreenToPlanePoint(Vector2 s, float depth) const {
  const Ray ray = ScreenPointToRay({s.x, s.y, 0});
  return {ray.origin.x, ray.origin.y, depth};
}

void Camera::Reflect(TypeBuilder& t) {
  t.Field("orthographicSize", &Camera::orthographicSize)
      .Field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace engine::world
