#pragma once
// Grid and tile maps. A Grid gives cells their size; a Tilemap on the grid's object or below it
// holds named tiles by integer cell. Cells are counted from the tile map's own origin; world
// points map to the cell that contains them (floor). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Vector.h"
#include "engine/gfx/SpriteField.h"

namespace engine {

struct Vector3Int {
  int x = 0, y = 0, z = 0;
  friend constexpr bool operator==(Vector3Int, Vector3Int) = default;
};

}  // namespace engine

template <>
struct std::hash<engine::Vector3Int> {
  std::size_t operator()(engine::Vector3Int v) const noexcept {
    return (static_cast<std::size_t>(static_cast<std::uint32_t>(v.x)) << 32) ^
           static_cast<std::uint32_t>(v.y) ^ (static_cast<std::size_t>(v.z) << 16);
  }
};

namespace engine::world {

class Grid : public Component {
 public:
  Vector3 cellSize{1, 1, 0};

  Vector3Int WorldToCell(Vector3 world) const;
  Vector3 CellToWorld(Vector3Int cell) const;  // the cell's lower-left corner
  Vector3 GetCellCenterWorld(Vector3Int cell) const;
  static void Reflect(TypeBuilder& t);
};

// A tile kind: code tells kinds apart by name ("void", "water" ...).
struct Tile {
  std::string name;
  SpriteRef sprite;
  Color color = Color::white();
};

// A palette entry of a tile map in a scene file: the one-character key used in `rows`.
struct TileDef {
  std::string key;
  std::string name;
  SpriteRef sprite;
  Color color = Color::white();
};

class Tilemap : public Component {
 public:
  std::vector<TileDef> palette;
  // Painted cells, top row first; each character is a palette key, '.' or ' ' is no tile.
  std::vector<std::string> rows;
  // The cell of the first character of the last row.
  Vector2 origin;
  int sortingOrder = 0;
  Color color = Color::white();

  Vector3Int WorldToCell(Vector3 world) const;
  Vector3 CellToWorld(Vector3Int cell) const;
  Vector3 GetCellCenterWorld(Vector3Int cell) const;
  Vector3 cellSize() const;

  // Null when the cell has no tile.
  const Tile* GetTile(Vector3Int cell) const;
  std::shared_ptr<const Tile> GetTileShared(Vector3Int cell) const;
  bool HasTile(Vector3Int cell) const { return GetTile(cell) != nullptr; }
  // Null removes the tile.
  void SetTile(Vector3Int cell, std::shared_ptr<const Tile> tile);
  // The palette tile of that name, or null.
  std::shared_ptr<const Tile> FindTile(std::string_view name) const;
  void ClearAllTiles();
  template <class F>
  void ForEachTile(F&& f) const {
    Paint();
    for (const auto& [cell, tile] : cells_) f(cell, *tile);
  }
  std::size_t tileCount() const {
    Paint();
    return cells_.size();
  }
  // Changes whenever a cell changes (never the same for two maps), so a drawing of the map can
  // be kept until then.
  std::uint64_t version() const {
    Paint();
    return version_;
  }

  static const std::vector<Tilemap*>& all();
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  static void Reflect(TypeBuilder& t);

 private:
  // Builds the cells from the palette and rows once, on first use (a map made in code gets its
  // rows after Awake).
  void Paint() const;
  const Grid* grid() const;
  mutable std::vector<std::shared_ptr<const Tile>> tiles_;
  mutable std::unordered_map<Vector3Int, std::shared_ptr<const Tile>> cells_;
  mutable bool painted_ = false;
  mutable std::uint64_t version_ = 0;
};

}  // namespace engine::world

template <>
struct engine::FieldCodec<engine::world::TileDef> : engine::PlainCopy<engine::world::TileDef> {
  // {"key": "g", "name": "grass", "sprite": "world/grass", "color": "#FFFFFF"}
  static void Read(engine::world::TileDef& out, const Json& in, LoadContext& ctx) {
    if (!in.IsObject()) ctx.Fail("a tile is {\"key\": ..., \"name\": ..., \"sprite\": ...}");
    for (auto it = in.MemberBegin(); it != in.MemberEnd(); ++it) {
      const std::string_view k(it->name.GetString(), it->name.GetStringLength());
      if (k == "key")
        FieldCodec<std::string>::Read(out.key, it->value, ctx);
      else if (k == "name")
        FieldCodec<std::string>::Read(out.name, it->value, ctx);
      else if (k == "sprite")
        FieldCodec<SpriteRef>::Read(out.sprite, it->value, ctx);
      else if (k == "color")
        FieldCodec<Color>::Read(out.color, it->value, ctx);
      else
        ctx.Fail("a tile has no member \"" + std::string(k) + "\"");
    }
    if (out.key.size() != 1) ctx.Fail("a tile key is one character");
  }
  static void Write(const engine::world::TileDef& in, Json& out, JsonAllocator& alloc) {
    out.SetObject();
    Json v;
    FieldCodec<std::string>::Write(in.key, v, alloc);
    out.AddMember("key", v, alloc);
    FieldCodec<std::string>::Write(in.name, v, alloc);
    out.AddMember("name", v, alloc);
    FieldCodec<SpriteRef>::Write(in.sprite, v, alloc);
    out.AddMember("sprite", v, alloc);
  }
};
