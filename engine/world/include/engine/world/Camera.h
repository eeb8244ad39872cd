#pragma once
// Camera: an orthographic camera looking along +z. orthographicSize is half the visible height in
// world units; the width follows the screen's aspect. Screen points are pixels with the origin at
// the lower left; a screen point's z is the distance in front of the camera. Camera::main() is the
// enabled camera of an object tagged "MainCamera" (else the first enabled camera). Main thread
// only.
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Vector.h"

namespace engine::world {

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The plane of points p with dot(normal, p) + distance == 0.
struct Plane {
  Vector3 normal{0, 0, 1};
  float distance = 0;
  Plane() = default;
  Plane(Vector3 n, Vector3 point);
  // True with the distance along the ray when the ray meets the plane in front of its origin.
  bool Raycast(const Ray& ray, float& enter) const;
};

class Camera : public Component {
 public:
  float orthographicSize = 5;
  Color backgroundColor{0.1f, 0.1f, 0.14f, 1};

  static Camera* main();
  static const std::vector<Camera*>& allCameras();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Ray ScreenPointToRay(Vector3 screen) const;
  // Where the ray through a screen point meets the plane z = depth.
  Vector3 ScreenToPlanePoint(Vector2 screen, float depth) const;

  void OnEnable() override;
  void OnDisable() override;
  static void Reflect(TypeBuilder& t);
};

}  // namespace engine::world
