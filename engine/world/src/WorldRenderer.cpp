/*
 * Draws the world as the main camera sees it: a background fill, then the active sprites and
 * tilemaps merged into one sorted list. Sprites go straight to the painter. A tilemap is recorded
 * into a drawing kept per map, and that drawing is appended again on later calls until the map's
 * version or colour, its projection or the painter's size changes. The item list and the drawings
 * are members of the renderer, so the drawings outlive a call.
 */
#include "engine/world/WorldRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/gfx/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/world/Camera.h"
#include "engine/world/Grid.h"
#include "engine/world/SpriteRenderer.h"

namespace engine::world {
namespace {

// Collects sibling indices from the object up to its root, then reverses them so the root comes
// first. An object with index 2 under a root with index 1 gets {1, 2}; the root's own {1} is a
// prefix of that and sorts earlier, so parents are drawn beneath their children.
void HierarchyKey(const GameObject& o, std::vector<int>& key) {
  key.clear();
  for (const GameObject* p = &o; p; p = p->transform().parentObject())
    key.push_back(p->transform().GetSiblingIndex());
  std::reverse(key.begin(), key.end());
}

// Takes two opposite corners in any order and flips y, because the camera's screen points count up
// from the bottom. With a height of 600, y values 100 and 200 become a top of 400 and a bottom of
// 500.
gfx::RectF ScreenRectOf(const Camera& cam, Vector3 a, Vector3 b) {
  const Vector3 sa = cam.WorldToScreenPoint(a), sb = cam.WorldToScreenPoint(b);
  const float h = static_cast<float>(Screen::height());
  return {std::min(sa.x, sb.x), h - std::max(sa.y, sb.y), std::max(sa.x, sb.x),
          h - std::min(sa.y, sb.y)};
}

Color Mul(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void DrawSprite(gfx::Painter& p, const Camera& cam, const SpriteRenderer& r) {
  const gfx::Sprite* s = r.sprite.get();
  if (!s || !s->texture) return;
  const Transform& t = r.transform();
  const Vector3 pos = t.position(), scale = t.lossyScale();
  const float w = s->rect.width() / s->pixelsPerUnit * scale.x;
  const float h = s->rect.height() / s->pixelsPerUnit * scale.y;
  const Vector3 a{pos.x - s->pivotX * w, pos.y - s->pivotY * h, pos.z};
  const Vector3 b{a.x + w, a.y + h, pos.z};
  // A negative scale makes w or h negative, but ScreenRectOf sorts the corners and loses the
  // mirroring, so the flip flags bring it back. A flipped sprite with a negative scale is mirrored
  // twice and comes out unflipped.
  p.DrawImage(s->texture.get(), s->rect, ScreenRectOf(cam, a, b), ui::ToRgba8(r.color),
              r.flipX != (scale.x < 0), r.flipY != (scale.y < 0));
}

void DrawTilemap(gfx::Painter& p, const Camera& cam, const Tilemap& map) {
  // Only the cells the camera can see.
  const Vector3 lo = cam.ScreenToWorldPoint({0, 0, 0});
  const Vector3 hi = cam.ScreenToWorldPoint({float(Screen::width()), float(Screen::height()), 0});
  const Vector3Int c0 = map.WorldToCell(lo), c1 = map.WorldToCell(hi);
  const int x0 = std::min(c0.x, c1.x), x1 = std::max(c0.x, c1.x);
  const int y0 = std::min(c0.y, c1.y), y1 = std::max(c0.y, c1.y);
  // When the view spans more than four times as many cells as the map has tiles, walking the tiles
  // is cheaper than probing cells. With 10 tiles and a view of 100 by 50 cells, 5000 exceeds 40
  // and the tiles are walked.
  if (static_cast<long>(x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<long>(map.tileCount()) * 4) {
    map.ForEachTile([&](Vector3Int c, const Tile& tile) {
      if (c.x < x0 || c.x > x1 || c.y < y0 || c.y > y1 || !tile.sprite) return;
      p.DrawImage(tile.sprite->texture.get(), tile.sprite->rect,
                  ScreenRectOf(cam, map.CellToWorld(c), map.CellToWorld({c.x + 1, c.y + 1, 0})),
                  ui::ToRgba8(Mul(map.color, tile.color)));
    });
    return;
  }
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const Tile* tile = map.GetTile({x, y, 0});
      if (!tile || !tile->sprite) continue;
      // Cell edges are rounded the same way on both sides, so tiles meet without gaps.
      gfx::RectF r =
          ScreenRectOf(cam, map.CellToWorld({x, y, 0}), map.CellToWorld({x + 1, y + 1, 0}));
      r = {std::round(r.x0), std::round(r.y0), std::round(r.x1), std::round(r.y1)};
      p.DrawImage(tile->sprite->texture.get(), tile->sprite->rect, r,
                  ui::ToRgba8(Mul(map.color, tile->color)));
    }
}

}  // namespace

bool WorldRenderer::Draw(gfx::Painter& painter) {
  Camera* cam = Camera::main();
  if (!cam) return false;
  painter.FillRect({0, 0, float(painter.width()), float(painter.height())},
                   ui::ToRgba8(cam->backgroundColor));
  items_.clear();
  for (SpriteRenderer* r : SpriteRenderer::all())
    if (r->isActiveAndEnabled() && r->sprite) {
      Item it{SortingLayerIndex(r->sortingLayerName), r->sortingOrder, {}, r, false};
      HierarchyKey(r->gameObject(), it.hierarchy);
      items_.push_back(std::move(it));
    }
  for (Tilemap* m : Tilemap::all())
    if (m->isActiveAndEnabled()) {
      // Tilemaps sort in the "Default" layer, so only their order and hierarchy place them among
      // its sprites.
      Item it{SortingLayerIndex("Default"), m->sortingOrder, {}, m, true};
      HierarchyKey(m->gameObject(), it.hierarchy);
      items_.push_back(std::move(it));
    }
  // The sort is stable: full ties keep the order of collection, sprites before tilemaps.
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.hierarchy < b.hierarchy;
  });
  // Each layer starts unmarked, drawing its map marks it, and the unmarked ones are erased at the
  // end.
  for (auto& [map, layer] : layers_) layer.used = false;
  for (const Item& it : items_) {
    if (!it.tilemap) {
      DrawSprite(painter, *cam, *static_cast<const SpriteRenderer*>(it.what));
      continue;
    }
    const auto& map = *static_cast<const Tilemap*>(it.what);
    TileLayer& layer = layers_[&map];
    layer.used = true;
    // Two diagonal cells stand in for the projection: a pan moves both, and a zoom changes their
    // size and spacing.
    const gfx::RectF c00 =
        ScreenRectOf(*cam, map.CellToWorld({0, 0, 0}), map.CellToWorld({1, 1, 0}));
    const gfx::RectF c11 =
        ScreenRectOf(*cam, map.CellToWorld({1, 1, 0}), map.CellToWorld({2, 2, 0}));
    if (layer.version != map.version() || !(layer.colour == map.color) || !(layer.cell00 == c00) ||
        !(layer.cell11 == c11) || layer.drawing.width != painter.width() ||
        layer.drawing.height != painter.height()) {
      layer.drawing.Reset(painter.width(), painter.height());
      gfx::Painter recorder(layer.drawing);
      DrawTilemap(recorder, *cam, map);
      layer.version = map.version();
      layer.colour = map.color;
      layer.cell00 = c00;
      layer.cell11 = c11;
    }
    painter.Append(layer.drawing);
  }
  // Maps no longer drawn (gone, switched off) are forgotten.
  std::erase_if(layers_, [](const auto& entry) { return !entry.second.used; });
  return true;
}

}  // namespace engine::world
