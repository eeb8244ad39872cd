/*
 * Keeps the fog over unexplored land and lets the player lift it cell by cell. The explored cells
 * live in the static list fogTiles; UpdateTiles removes the fog from them, both at the start and
 * when the server's answer arrives. A press goes through TryOpen, which remembers the cell in
 * tilePos and opens the confirmation window, and DelteTile then reveals that cell and sends the
 * list. A second tilemap, edges, holds soft borders that are repainted around a cell whose fog is
 * removed.
 */
#include "client/world/FogController.h"

#include <algorithm>
#include <string>

#include "client/net/APIManager.h"
#include "client/world/MoveWorldCamera.h"
#include "client/world/WorldController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "protocol/Json.h"

namespace velmora {
namespace {

using engine::Vector3Int;

bool NameHas(const engine::world::Tile* tile, std::string_view part) {
  return tile && tile->name.find(part) != std::string::npos;
}

bool IsFog(const engine::world::Tile* tile) {
  return NameHas(tile, "void");
}

// Depth-first search through all levels below the parent: a match deep inside the first child is
// found before the second child itself. Null when nothing has the name.
engine::GameObject* Child(engine::GameObject& parent, std::string_view name) {
  for (engine::GameObject* c : parent.childObjects()) {
    if (c->name() == name) return c;
    if (engine::GameObject* deeper = Child(*c, name)) return deeper;
  }
  return nullptr;
}

const Vector3Int kSides[4] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};

Vector3Int Plus(Vector3Int a, Vector3Int b) {
  return {a.x + b.x, a.y + b.y, 0};
}

// Compares x and y and ignores z. A missing list counts as empty.
bool Listed(const Vector3Int& cell) {
  if (!FogController::fogTiles) return false;
  return std::any_of(FogController::fogTiles->begin(), FogController::fogTiles->end(),
                     [&](const Ptr<TileCell>& c) { return c && c->x == cell.x && c->y == cell.y; });
}

}  // namespace

void FogController::Reflect(engine::TypeBuilder& t) {
  t.Field("cam", &FogController::cam)
      .Field("map", &FogController::map)
      .Field("OpenTileWindow", &FogController::OpenTileWindow)
      .Field("edges", &FogController::edges);
  t.Method("UpdateTiles", &FogController::UpdateTiles);
  t.Method("DelteTile", &FogController::DelteTile);
}

// A fog cell can be opened when at least one of its four sides is neither fog nor water. A side
// without a tile counts as open land, because both name tests are false for null. Diagonal
// neighbours do not count.
bool FogController::CanReveal(const engine::world::Tilemap& fog, Vector3Int cell) {
  if (!IsFog(fog.GetTile(cell))) return false;
  for (const Vector3Int& side : kSides) {
    const engine::world::Tile* next = fog.GetTile(Plus(cell, side));
    if (!IsFog(next) && !NameHas(next, "water")) return true;
  }
  return false;
}

void FogController::Awake() {
  // The list is static and outlives this component, so each new visit starts it empty.
  fogTiles.emplace();
}

void FogController::Start() {
  if (APIManager* api = APIManager::Find())
    StartCoroutine(api->GetWorldTilesFog([this] { UpdateTiles(); }));
  else
    engine::log::Error("No server operations component is open; the fog stays as painted.");
  // Runs at once, without waiting for the server, and again from the callback above. The edges are
  // painted after it, when the cells known so far are already open.
  UpdateTiles();
  PaintAllEdges();
}

// Can be called repeatedly: cells already listed are not added again, and RemoveFog ignores cells
// that are already open.
void FogController::UpdateTiles() {
  if (!fogTiles || fogTiles->empty()) fogTiles.emplace();
  // Cells revealed on this visit before the server's list came in belong to the list too.
  for (const Vector3Int& cell : revealedHere_)
    if (!Listed(cell)) fogTiles->push_back(std::make_shared<TileCell>(TileCell{cell.x, cell.y, 0}));
  for (const auto& cell : *fogTiles)
    if (cell) RemoveFog({cell->x, cell->y, 0});
}

void FogController::RemoveFog(Vector3Int cell) {
  engine::world::Tilemap* fog = map.get();
  if (!fog || !fog->HasTile(cell)) return;
  // The tile must go before the edges are painted, since PaintEdge draws a border only on a cell
  // without a fog tile.
  fog->SetTile(cell, nullptr);
  PaintEdges(cell);
}

// Chooses the border picture by the sides on which fog remains. With fog to the north and east the
// mask is 1 + 4 = 5, and the tile is "fogedge_5". A mask of 0, for a covered cell or one with no
// fog beside it, clears the border.
void FogController::PaintEdge(Vector3Int cell) {
  engine::world::Tilemap* fog = map.get();
  engine::world::Tilemap* soft = edges.get();
  if (!fog || !soft) return;
  int mask = 0;
  if (!fog->HasTile(cell)) {
    // Bits: 1 north, 2 south, 4 east, 8 west.
    if (IsFog(fog->GetTile(Plus(cell, {0, 1, 0})))) mask |= 1;
    if (IsFog(fog->GetTile(Plus(cell, {0, -1, 0})))) mask |= 2;
    if (IsFog(fog->GetTile(Plus(cell, {1, 0, 0})))) mask |= 4;
    if (IsFog(fog->GetTile(Plus(cell, {-1, 0, 0})))) mask |= 8;
  }
  soft->SetTile(cell, mask ? soft->FindTile("fogedge_" + std::to_string(mask)) : nullptr);
}

// Repaints the 3 x 3 block, because opening a cell changes the masks of its neighbours as well as
// its own.
void FogController::PaintEdges(Vector3Int around) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) PaintEdge({around.x + dx, around.y + dy, 0});
}

// Only empty cells beside fog can need a border, so these are gathered from the fog's sides. A
// cell next to several fog cells is listed more than once, which merely paints the same result
// again.
void FogController::PaintAllEdges() {
  engine::world::Tilemap* fog = map.get();
  if (!fog) return;
  std::vector<Vector3Int> open;
  fog->ForEachTile([&](Vector3Int cell, const engine::world::Tile& tile) {
    if (!IsFog(&tile)) return;
    for (const Vector3Int& side : kSides)
      if (!fog->HasTile(Plus(cell, side))) open.push_back(Plus(cell, side));
  });
  for (const Vector3Int& cell : open) PaintEdge(cell);
}

void FogController::Update() {
  // Return confirms the reveal window.
  if (engine::GameObject* window = OpenTileWindow.get();
      window && window->activeSelf() && engine::Input::GetKeyDown(engine::KeyCode::Return)) {
    DelteTile();
    // Ends the frame here, so that a mouse release in the same frame does not open the window
    // again for another cell.
    return;
  }
  if (!engine::Input::GetMouseButtonUp(0) || MoveWorldCamera::PressedOnWidgets()) return;
  const engine::Vector3 pointer = engine::Input::mousePosition();
  TryOpen({pointer.x, pointer.y});
}

void FogController::OnMouseDown() {
  const engine::Vector3 pointer = engine::Input::mousePosition();
  TryOpen({pointer.x, pointer.y});
}

void FogController::TryOpen(engine::Vector2 screenPoint) {
  engine::GameObject* window = OpenTileWindow.get();
  engine::world::Tilemap* fog = map.get();
  engine::world::Camera* c = cam.get();
  // An open window blocks new presses. This keeps tilePos on the cell the player is being asked
  // about until DelteTile uses it.
  if (!fog || !c || (window && window->activeSelf())) return;
  tilePos = fog->WorldToCell(c->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0}));
  engine::log::Info("Fog cell ({}, {}, 0)", tilePos.x, tilePos.y);
  if (!CanReveal(*fog, tilePos)) return;
  GetLocatioInfo(tilePos);
  if (window) window->SetActive(true);
}

// Puts the name of the special tile at tilePos into the window's "LocationName" text. It reads the
// member, not the argument, so tilePos must be set first. WorldController's list may not be there
// yet, and then the text is left alone.
void FogController::GetLocatioInfo(Vector3Int) {
  engine::GameObject* world = engine::GameObject::Find("World");
  engine::GameObject* window = OpenTileWindow.get();
  if (!world || !window) return;
  auto* controller = world->GetComponent<WorldController>();
  if (!controller || !controller->worldTileInfos) return;
  engine::GameObject* label = Child(*window, "LocationName");
  for (const auto& tile : *controller->worldTileInfos) {
    if (!tile || !tile->position || tile->position->x != tilePos.x ||
        tile->position->y != tilePos.y)
      continue;
    const std::string name = tile->name.value_or("");
    engine::log::Info("{}", name);
    if (label)
      if (auto* text = label->GetComponent<engine::ui::Text>()) text->text = name;
  }
}

// Acts on the tilePos left by TryOpen. The fog is lifted and the window closed before the server
// is involved, so both happen even when no APIManager is found.
void FogController::DelteTile() {
  RemoveFog(tilePos);
  if (!fogTiles) fogTiles.emplace();
  fogTiles->push_back(std::make_shared<TileCell>(TileCell{tilePos.x, tilePos.y, 0}));
  // Kept apart from fogTiles so that UpdateTiles can put the cell back if the list has been
  // replaced in the meantime.
  revealedHere_.push_back(tilePos);
  if (engine::GameObject* window = OpenTileWindow.get()) window->SetActive(false);
  APIManager* api = APIManager::Find();
  if (!api) {
    engine::log::Error("No server operations component is open; the explored land is not sent.");
    return;
  }
  // Sends the whole list of explored cells, not just the new one.
  StartCoroutine(api->UpdateFogTiles(EncodeAs(fogTiles)));
}

}  // namespace velmora
