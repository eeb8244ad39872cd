#pragma once
// 2D colliders: boxes, circles and tile maps (every cell with a tile is solid), axis-aligned, in
// world units, placed by their object's position and scale. Their object's tag is what physics
// tests report. A trigger reports objects entering it (OnTriggerEnter2D) when one of the two has
// a Rigidbody2D; a press on a collider (a pointer press no UI took) calls OnMouseDown.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector.h"

namespace engine::world {

class Collider2D;

struct ITriggerEnter2DHandler {
  virtual ~ITriggerEnter2DHandler() = default;
  virtual void OnTriggerEnter2D(Collider2D& other) = 0;
};
struct IMouseDownHandler {
  virtual ~IMouseDownHandler() = default;
  virtual void OnMouseDown() = 0;
};

struct Aabb {
  Vector2 min, max;
  bool Contains(Vector2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
  bool Overlaps(const Aabb& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y;
  }
};

class Collider2D : public Component {
 public:
  bool isTrigger = false;
  Vector2 offset;

  static const std::vector<Collider2D*>& all();
  virtual Aabb bounds() const = 0;
  virtual bool OverlapPoint(Vector2 p) const = 0;
  // Entry distance of the segment a + t (b - a), t in [0, 1], as t; false when it misses.
  virtual bool Intersect(Vector2 a, Vector2 b, float& t, Vector2& normal) const = 0;
  // Whether two colliders touch (boxes and circles exactly, tile maps cell by cell).
  static bool Overlap(const Collider2D& a, const Collider2D& b);

  void OnEnable() override;
  void OnDisable() override;
  static void Reflect(TypeBuilder& t);

 protected:
  Vector2 worldCenter() const;
  Vector2 worldScale() const;
};

class BoxCollider2D : public Collider2D {
 public:
  Vector2 size{1, 1};
  Aabb bounds() const override;
  bool OverlapPoint(Vector2 p) const override;
  bool Intersect(Vector2 a, Vector2 b, float& t, Vector2& normal) const override;
  static void Reflect(TypeBuilder& t);
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  float worldRadius() const;
  Aabb bounds() const override;
  bool OverlapPoint(Vector2 p) const override;
  bool Intersect(Vector2 a, Vector2 b, float& t, Vector2& normal) const override;
  static void Reflect(TypeBuilder& t);
};

class Tilemap;

class TilemapCollider2D : public Collider2D {
 public:
  Aabb bounds() const override;
  bool OverlapPoint(Vector2 p) const override;
  bool Intersect(Vector2 a, Vector2 b, float& t, Vector2& normal) const override;
  // Every solid cell box overlapping a region.
  void CellsIn(const Aabb& region, std::vector<Aabb>& out) const;
  static void Reflect(TypeBuilder&) {}

 private:
  const Tilemap* tilemap() const;
  Aabb CellBox(int x, int y) const;
};

// Marks an object whose collider takes part in trigger contacts (no forces are simulated).
class Rigidbody2D : public Component {
 public:
  static void Reflect(TypeBuilder&) {}
};

// Segment a->b against a box: entry fraction and the face normal.
bool SegmentBox(Vector2 a, Vector2 b, const Aabb& box, float& t, Vector2& normal);

}  // namespace engine::world
