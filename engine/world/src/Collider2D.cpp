/*
 * Answers overlap, point and segment queries for box, circle and tile map colliders in world
 * space. Enabled colliders register in one shared list, in the order they were enabled. Shapes are
 * computed from the transform on each call, so they follow moving objects. Overlap rejects pairs
 * by their bounds before any finer test, and the Intersect methods report the entry as a fraction
 * t of the segment with a surface normal.
 */
#include "engine/world/Collider2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/world/Grid.h"

namespace engine::world {
namespace {
std::vector<Collider2D*>& All() {
  static std::vector<Collider2D*> all;
  return all;
}

Aabb BoxOf(Vector2 c, Vector2 half) {
  return {{c.x - half.x, c.y - half.y}, {c.x + half.x, c.y + half.y}};
}

// Clamping the centre into the box gives the box's nearest point; the circle overlaps when that
// point is within r. Touching counts, and a centre inside gives distance 0.
bool CircleBox(Vector2 c, float r, const Aabb& b) {
  const float x = std::clamp(c.x, b.min.x, b.max.x), y = std::clamp(c.y, b.min.y, b.max.y);
  return (c.x - x) * (c.x - x) + (c.y - y) * (c.y - y) <= r * r;
}
}  // namespace

// Narrows the range t0 to t1 in which the segment lies between the box's faces, one axis at a
// time. From (0,0) to (10,0) against x 4 to 6, y -1 to 1, x gives 0.4 to 0.6, so t is 0.4 and the
// normal (-1,0). A start inside gives t 0 and a zero normal.
bool SegmentBox(Vector2 a, Vector2 b, const Aabb& box, float& t, Vector2& normal) {
  float t0 = 0, t1 = 1;
  Vector2 n{};
  const float d[2] = {b.x - a.x, b.y - a.y};
  const float o[2] = {a.x, a.y};
  const float lo[2] = {box.min.x, box.min.y}, hi[2] = {box.max.x, box.max.y};
  for (int i = 0; i < 2; ++i) {
    // Parallel to this axis: dividing would blow up, so the start alone decides whether the
    // segment can hit.
    if (std::fabs(d[i]) < 1e-9f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    float ta = (lo[i] - o[i]) / d[i], tb = (hi[i] - o[i]) / d[i];
    float sign = -1;
    // Moving in the negative direction meets the high face first, so the normal points the
    // positive way.
    if (ta > tb) std::swap(ta, tb), sign = 1;
    if (ta > t0) {
      t0 = ta;
      n = i == 0 ? Vector2{sign, 0} : Vector2{0, sign};
    }
    t1 = std::min(t1, tb);
    // An empty range is a miss; this also covers boxes behind the start or past the end.
    if (t0 > t1) return false;
  }
  t = t0;
  normal = n;
  return true;
}

const std::vector<Collider2D*>& Collider2D::all() {
  return All();
}
void Collider2D::OnEnable() {
  if (std::find(All().begin(), All().end(), this) == All().end()) All().push_back(this);
}
void Collider2D::OnDisable() {
  std::erase(All(), this);
}

// Absolute values keep sizes positive under a mirrored scale, so bounds keep min below max.
Vector2 Collider2D::worldScale() const {
  const Vector3 s = transform().lossyScale();
  return {std::fabs(s.x), std::fabs(s.y)};
}
Vector2 Collider2D::worldCenter() const {
  const Vector3 p = transform().position();
  const Vector2 s = worldScale();
  return {p.x + offset.x * s.x, p.y + offset.y * s.y};
}

void Collider2D::Reflect(TypeBuilder& t) {
  t.Field("isTrigger", &Collider2D::isTrigger).Field("offset", &Collider2D::offset);
}

bool Collider2D::Overlap(const Collider2D& a, const Collider2D& b) {
  if (!a.bounds().Overlaps(b.bounds())) return false;
  auto* ta = dynamic_cast<const TilemapCollider2D*>(&a);
  auto* tb = dynamic_cast<const TilemapCollider2D*>(&b);
  if (ta && tb) return true;  // two painted layers: their bounds decide
  if (ta || tb) {
    const TilemapCollider2D& map = ta ? *ta : *tb;
    const Collider2D& other = ta ? b : a;
    // Kept between calls to save allocations; CellsIn clears it first.
    static thread_local std::vector<Aabb> cells;
    map.CellsIn(other.bounds(), cells);
    if (auto* c = dynamic_cast<const CircleCollider2D*>(&other)) {
      const Aabb ob = c->bounds();
      const Vector2 centre{(ob.min.x + ob.max.x) / 2, (ob.min.y + ob.max.y) / 2};
      return std::any_of(cells.begin(), cells.end(), [&](const Aabb& cell) {
        return CircleBox(centre, c->worldRadius(), cell);
      });
    }
    return !cells.empty();
  }
  auto* ca = dynamic_cast<const CircleCollider2D*>(&a);
  auto* cb = dynamic_cast<const CircleCollider2D*>(&b);
  auto centre = [](const Collider2D& c) {
    const Aabb bb = c.bounds();
    return Vector2{(bb.min.x + bb.max.x) / 2, (bb.min.y + bb.max.y) / 2};
  };
  if (ca && cb) {
    const Vector2 d = centre(a) - centre(b);
    const float r = ca->worldRadius() + cb->worldRadius();
    return d.x * d.x + d.y * d.y <= r * r;
  }
  if (ca) return CircleBox(centre(a), ca->worldRadius(), b.bounds());
  if (cb) return CircleBox(centre(b), cb->worldRadius(), a.bounds());
  return true;  // two boxes: the bounds overlap
}

Aabb BoxCollider2D::bounds() const {
  const Vector2 s = worldScale();
  return BoxOf(worldCenter(), {size.x * s.x / 2, size.y * s.y / 2});
}
bool BoxCollider2D::OverlapPoint(Vector2 p) const {
  return bounds().Contains(p);
}
bool BoxCollider2D::Intersect(Vector2 a, Vector2 b, float& t, Vector2& n) const {
  return SegmentBox(a, b, bounds(), t, n);
}
void BoxCollider2D::Reflect(TypeBuilder& t) {
  Collider2D::Reflect(t);
  t.Field("size", &BoxCollider2D::size);
}

// Uses the larger axis so the shape stays a circle: radius 0.5 at scale (2, 3) gives 1.5.
float CircleCollider2D::worldRadius() const {
  const Vector2 s = worldScale();
  return radius * std::max(s.x, s.y);
}
Aabb CircleCollider2D::bounds() const {
  const float r = worldRadius();
  return BoxOf(worldCenter(), {r, r});
}
bool CircleCollider2D::OverlapPoint(Vector2 p) const {
  const Vector2 d = p - worldCenter();
  const float r = worldRadius();
  return d.x * d.x + d.y * d.y <= r * r;
}
bool CircleCollider2D::Intersect(Vector2 a, Vector2 b, float& t, Vector2& n) const {
  const Vector2 c = worldCenter();
  const float r = worldRadius();
  // Solves |f + t*d| = r as a quadratic in t. From (0,0) to (10,0) with a circle of radius 1 at
  // (5,0), A is 100, B -100 and C 24, so disc is 400 and the smaller root is 0.4, the entry point.
  const Vector2 d = b - a, f = a - c;
  const float A = d.x * d.x + d.y * d.y, B = 2 * (f.x * d.x + f.y * d.y),
              C = f.x * f.x + f.y * f.y - r * r;
  if (C <= 0) {  // starts inside
    t = 0;
    n = {};
    return true;
  }
  // A segment of no length that starts outside cannot hit, and A is a divisor below.
  if (A < 1e-12f) return false;
  const float disc = B * B - 4 * A * C;
  if (disc < 0) return false;
  const float t0 = (-B - std::sqrt(disc)) / (2 * A);
  if (t0 < 0 || t0 > 1) return false;
  t = t0;
  const Vector2 p{a.x + d.x * t0 - c.x, a.y + d.y * t0 - c.y};
  const float len = std::hypot(p.x, p.y);
  n = len > 0 ? Vector2{p.x / len, p.y / len} : Vector2{};
  return true;
}
void CircleCollider2D::Reflect(TypeBuilder& t) {
  Collider2D::Reflect(t);
  t.Field("radius", &CircleCollider2D::radius);
}

const Tilemap* TilemapCollider2D::tilemap() const {
  return GetComponent<Tilemap>();
}

// Needs a tilemap; callers check for one first. Min and max put the corners in order again when a
// negative scale swaps them.
Aabb TilemapCollider2D::CellBox(int x, int y) const {
  const Tilemap* map = tilemap();
  const Vector3 lo = map->CellToWorld({x, y, 0}), hi = map->CellToWorld({x + 1, y + 1, 0});
  return {{std::min(lo.x, hi.x), std::min(lo.y, hi.y)},
          {std::max(lo.x, hi.x), std::max(lo.y, hi.y)}};
}

// Walks each tile on every call, so its cost grows with the map.
Aabb TilemapCollider2D::bounds() const {
  const Tilemap* map = tilemap();
  if (!map || map->tileCount() == 0) return {{1, 1}, {-1, -1}};  // overlaps nothing
  Aabb b{{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
         {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()}};
  map->ForEachTile([&](Vector3Int c, const Tile&) {
    const Aabb cell = CellBox(c.x, c.y);
    b.min = {std::min(b.min.x, cell.min.x), std::min(b.min.y, cell.min.y)};
    b.max = {std::max(b.max.x, cell.max.x), std::max(b.max.y, cell.max.y)};
  });
  return b;
}

// Collects the boxes of filled cells in the region, replacing what out held. Cells holding the
// region's corners are included.
void TilemapCollider2D::CellsIn(const Aabb& region, std::vector<Aabb>& out) const {
  out.clear();
  const Tilemap* map = tilemap();
  if (!map) return;
  const Vector3Int a = map->WorldToCell({region.min.x, region.min.y, 0});
  const Vector3Int b = map->WorldToCell({region.max.x, region.max.y, 0});
  for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y)
    for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x)
      if (map->HasTile({x, y, 0})) out.push_back(CellBox(x, y));
}

bool TilemapCollider2D::OverlapPoint(Vector2 p) const {
  const Tilemap* map = tilemap();
  return map && map->HasTile(map->WorldToCell({p.x, p.y, 0}));
}

bool TilemapCollider2D::Intersect(Vector2 a, Vector2 b, float& t, Vector2& n) const {
  const Tilemap* map = tilemap();
  if (!map) return false;
  // Walk the cells the segment crosses, in order.
  const Vector3Int start = map->WorldToCell({a.x, a.y, 0});
  const Vector3Int end = map->WorldToCell({b.x, b.y, 0});
  // Each step changes one coordinate by one, so going from cell (0,0) to (2,1) visits 2 + 1 + 1 =
  // 4 cells.
  const int steps = std::abs(end.x - start.x) + std::abs(end.y - start.y) + 1;
  int x = start.x, y = start.y;
  const float dx = b.x - a.x, dy = b.y - a.y;
  const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  for (int i = 0; i < steps && i < 100000; ++i) {
    if (map->HasTile({x, y, 0})) {
      if (SegmentBox(a, b, CellBox(x, y), t, n)) return true;
    }
    // Next cell: the boundary the segment reaches first.
    const Aabb cell = CellBox(x, y);
    const float nextX = sx > 0 ? cell.max.x : cell.min.x;
    const float nextY = sy > 0 ? cell.max.y : cell.min.y;
    // tx and ty are the fractions at which the segment leaves the cell on each axis. From
    // (0.5,0.5) to (2.5,1.5) with unit cells they are 0.25 and 0.5, so x steps first. The value 2
    // lies past the segment's end, so an axis without movement loses to one that still has a
    // boundary to cross.
    const float tx = std::fabs(dx) < 1e-9f ? 2.f : (nextX - a.x) / dx;
    const float ty = std::fabs(dy) < 1e-9f ? 2.f : (nextY - a.y) / dy;
    if (tx < ty)
      x += sx;
    else
      y += sy;
  }
  return false;
}

}  // namespace engine::world
