/*
 * Converts between world positions and grid cells, and stores a tile map's cells. A Tilemap takes
 * its cell size from a Grid found through its parents but places cells with its own transform. Its
 * text rows and palette are turned into tiles once, by Paint, which the lookups and edits here
 * call first. Edits take a new version number so that a drawing kept for the map can be recognised
 * as outdated.
 */
#include "engine/world/Grid.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/gfx/Bitmap.h"
#include "engine/log/Log.h"

namespace engine::world {
namespace {
// A zero size becomes 1, because LocalToCell divides by it.
Vector3 SafeCell(Vector3 c) {
  return {c.x != 0 ? c.x : 1, c.y != 0 ? c.y : 1, c.z};
}

Vector3Int LocalToCell(Vector3 local, Vector3 size) {
  const Vector3 s = SafeCell(size);
  // Floor, not a plain cast: -0.5 belongs to cell -1, while a cast would put it in cell 0.
  return {static_cast<int>(std::floor(local.x / s.x)), static_cast<int>(std::floor(local.y / s.y)),
          0};
}
}  // namespace

Vector3Int Grid::WorldToCell(Vector3 world) const {
  return LocalToCell(transform().InverseTransformPoint(world), cellSize);
}
Vector3 Grid::CellToWorld(Vector3Int c) const {
  return transform().TransformPoint({c.x * cellSize.x, c.y * cellSize.y, 0});
}
Vector3 Grid::GetCellCenterWorld(Vector3Int c) const {
  return transform().TransformPoint({(c.x + 0.5f) * cellSize.x, (c.y + 0.5f) * cellSize.y, 0});
}
void Grid::Reflect(TypeBuilder& t) {
  t.Field("cellSize", &Grid::cellSize);
}

const Grid* Tilemap::grid() const {
  return GetComponentInParent<Grid>(true);
}
Vector3 Tilemap::cellSize() const {
  const Grid* g = grid();
  // Without a Grid the cells are 1 by 1.
  return g ? SafeCell(g->cellSize) : Vector3{1, 1, 0};
}

Vector3Int Tilemap::WorldToCell(Vector3 world) const {
  return LocalToCell(transform().InverseTransformPoint(world), cellSize());
}
Vector3 Tilemap::CellToWorld(Vector3Int c) const {
  const Vector3 s = cellSize();
  return transform().TransformPoint({c.x * s.x, c.y * s.y, 0});
}
Vector3 Tilemap::GetCellCenterWorld(Vector3Int c) const {
  const Vector3 s = cellSize();
  return transform().TransformPoint({(c.x + 0.5f) * s.x, (c.y + 0.5f) * s.y, 0});
}

namespace {
std::vector<Tilemap*>& Maps() {
  static std::vector<Tilemap*> maps;
  return maps;
}
}  // namespace

const std::vector<Tilemap*>& Tilemap::all() {
  return Maps();
}
void Tilemap::Awake() {
  if (!rows.empty()) Paint();
}
void Tilemap::OnEnable() {
  if (std::find(Maps().begin(), Maps().end(), this) == Maps().end()) Maps().push_back(this);
}
void Tilemap::OnDisable() {
  std::erase(Maps(), this);
}

// Works once per map; later changes to rows or palette have no effect on the cells. It is const
// because reading a tile may be what triggers it.
void Tilemap::Paint() const {
  if (painted_) return;
  painted_ = true;
  version_ = gfx::NewSerial();
  tiles_.clear();
  // tiles_ keeps the palette's order, so the index found by key below fits both.
  for (const TileDef& d : palette)
    tiles_.push_back(std::make_shared<const Tile>(Tile{d.name, d.sprite, d.color}));
  const int ox = static_cast<int>(std::lround(origin.x)),
            oy = static_cast<int>(std::lround(origin.y));
  const int n = static_cast<int>(rows.size());
  for (int r = 0; r < n; ++r) {
    const std::string& row = rows[r];
    for (int c = 0; c < static_cast<int>(row.size()); ++c) {
      const char k = row[c];
      if (k == '.' || k == ' ') continue;
      std::shared_ptr<const Tile> tile;
      // The search runs to the end, so the last palette entry with a matching key wins.
      for (std::size_t i = 0; i < palette.size(); ++i)
        if (palette[i].key[0] == k) tile = tiles_[i];
      if (!tile) {
        log::Warning(
            "Tile map {}: row {} uses key '{}' that is not in its palette; cell left empty",
            gameObject().name(), r, k);
        continue;
      }
      // Rows are written top first while y grows upward: with three rows and origin 0, row 0 lands
      // at y 2 and row 2 at y 0.
      cells_[{ox + c, oy + (n - 1 - r), 0}] = std::move(tile);
    }
  }
}

// The pointer is borrowed from the map; use GetTileShared to keep a tile past a later edit.
const Tile* Tilemap::GetTile(Vector3Int cell) const {
  Paint();
  auto it = cells_.find({cell.x, cell.y, 0});
  return it == cells_.end() ? nullptr : it->second.get();
}

std::shared_ptr<const Tile> Tilemap::GetTileShared(Vector3Int cell) const {
  Paint();
  auto it = cells_.find({cell.x, cell.y, 0});
  return it == cells_.end() ? nullptr : it->second;
}

void Tilemap::SetTile(Vector3Int cell, std::shared_ptr<const Tile> tile) {
  // Painting first matters: done after the edit, it could overwrite the new tile with one from the
  // rows.
  Paint();
  cell.z = 0;
  if (tile)
    cells_[cell] = std::move(tile);
  else
    cells_.erase(cell);
  version_ = gfx::NewSerial();
}

// Searches the palette's tiles, not those added through SetTile, and still finds them after
// ClearAllTiles.
std::shared_ptr<const Tile> Tilemap::FindTile(std::string_view name) const {
  Paint();
  for (const auto& t : tiles_)
    if (t->name == name) return t;
  return nullptr;
}

void Tilemap::ClearAllTiles() {
  // Otherwise the next read would paint the rows back into the emptied map.
  Paint();
  cells_.clear();
  version_ = gfx::NewSerial();
}

void Tilemap::Reflect(TypeBuilder& t) {
  t.Field("palette", &Tilemap::palette)
      .Field("rows", &Tilemap::rows)
      .Field("origin", &Tilemap::origin)
      .Field("sortingOrder", &Tilemap::sortingOrder)
      .Field("color", &Tilemap::color);
}

}  // namespace engine::world
