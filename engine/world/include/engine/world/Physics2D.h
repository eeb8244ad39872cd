#pragma once
// Physics2D: point and line tests against the enabled colliders, trigger contacts and presses on
// colliders. Line tests ignore triggers and colliders the line starts in (so a walker's own
// collider and a trigger area under the whole map never block its path); point tests see every
// collider. Main thread only.
#include <functional>
#include <vector>

#include "engine/core/Vector.h"
#include "engine/world/Collider2D.h"

namespace engine {
class Engine;
}

namespace engine::world {

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vector2 point;
  Vector2 normal;
  float distance = 0;
  float fraction = 0;
  explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
 public:
  static bool queriesHitTriggers;
  static bool queriesStartInColliders;

  // The topmost collider at the point (nearest the camera, then the last enabled), or null.
  static Collider2D* OverlapPoint(Vector2 point);
  static void OverlapPointAll(Vector2 point, std::vector<Collider2D*>& out);
  // The first collider along the ray (distance < 0: unlimited).
  static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = -1);
  static RaycastHit2D Linecast(Vector2 start, Vector2 end);

  // Finds new trigger contacts and calls OnTriggerEnter2D on both objects.
  static void UpdateContacts();
  // A press at a screen point that no UI took: OnMouseDown on the collider under it.
  static void SendMouseDown(Vector2 screenPosition);
  // Runs UpdateContacts once per frame of this engine.
  static void Attach(Engine& engine);
  static void Reset();
};

}  // namespace engine::world
