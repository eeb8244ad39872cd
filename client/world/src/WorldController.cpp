/*
 * Runs the world map: it fetches the tiles, labels them, and lets the player enter the place under
 * the hero. Start asks the server for the tiles and SetUpTiles keeps them; from then on each
 * Update compares the hero's cell with the last one in _startPoss. The shared state is `location`,
 * the place an entry would lead to: LoadLocation and ShowAskWindow set it, OpenLocation acts on
 * it. Clicks and trigger contacts raise a confirmation, Return answers it, and a long press shows
 * a tip.
 */
#include "client/world/WorldController.h"

#include <string>

#include "client/core/MainController.h"
#include "client/core/Preferences.h"
#include "client/net/APIManager.h"
#include "client/world/GlobalLocationInfo.h"
#include "client/world/LocationTip.h"
#include "client/world/MoveWorldCamera.h"
#include "client/world/WorldCharacter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"

namespace velmora {
namespace {

// A reference without an object counts as hidden, so callers need no null check of their own.
bool Shown(const engine::Ref<engine::GameObject>& o) {
  engine::GameObject* g = o.get();
  return g && g->activeSelf();
}

void SetShown(const engine::Ref<engine::GameObject>& o, bool shown) {
  if (engine::GameObject* g = o.get()) g->SetActive(shown);
}

// Compares x and y only; z plays no part. A tile without a position matches no cell.
bool SameCell(const WorldTileInfo& tile, engine::Vector3Int cell) {
  return tile.position && tile.position->x == cell.x && tile.position->y == cell.y;
}

}  // namespace

// Publishes the members to the engine under string names. The strings do not follow a rename in
// C++, so data that uses a name depends on the exact spelling here.
void WorldController::Reflect(engine::TypeBuilder& t) {
  t.Field("cam", &WorldController::cam)
      .Field("map", &WorldController::map)
      .Field("AskWindowOpenLocation", &WorldController::AskWindowOpenLocation)
      .Field("LoadLocationButton", &WorldController::LoadLocationButton)
      .Field("LocationInfoWindow", &WorldController::LocationInfoWindow)
      .Field("PlayerSprite", &WorldController::PlayerSprite)
      .Field("LableParent", &WorldController::LableParent)
      .Field("PrefLocation", &WorldController::PrefLocation)
      .Field("PrefLocationGrey", &WorldController::PrefLocationGrey)
      .Field("PrefLocationRed", &WorldController::PrefLocationRed)
      .Field("PrefVendor", &WorldController::PrefVendor)
      .Field("PrefCastle", &WorldController::PrefCastle)
      .Field("OpenLocationSprites", &WorldController::OpenLocationSprites)
      .Field("TipWindow", &WorldController::TipWindow)
      .Field("moveWorldCamera", &WorldController::moveWorldCamera)
      .Field("AskWindowTitle", &WorldController::AskWindowTitle);
  t.Method("OpenLocation", &WorldController::OpenLocation);
}

// Picks the label by type and, for NONE, by level with a tolerance of one. For a hero of level 5,
// places of level 4 to 6 get the plain label, 7 and up the red one, 3 and below the grey one.
engine::GameObject* WorldController::LabelTemplate(const WorldTileInfo& tile, int heroLevel) const {
  switch (tile.type) {
    case LocationType::CASTLE:
      return PrefCastle.get();
    case LocationType::VENDOR:
      return PrefVendor.get();
    case LocationType::NONE:
      if (tile.locationLvl > heroLevel + 1) return PrefLocationRed.get();
      if (tile.locationLvl < heroLevel - 1) return PrefLocationGrey.get();
      return PrefLocation.get();
  }
  return nullptr;
}

// The first tile on the cell decides: if it is disabled and enabledOnly is set, the result is null
// even when a later tile shares the cell. Null also while no list has arrived.
Ptr<WorldTileInfo> WorldController::TileAt(engine::Vector3Int cell, bool enabledOnly) const {
  if (!worldTileInfos) return nullptr;
  for (const auto& tile : *worldTileInfos)
    if (tile && SameCell(*tile, cell)) return !enabledOnly || tile->enabled ? tile : nullptr;
  return nullptr;
}

// Without a map or hero it returns the last known cell, which LoadLocation then reads as "has not
// moved".
engine::Vector3Int WorldController::HeroCell() const {
  engine::world::Tilemap* m = map.get();
  engine::GameObject* hero = PlayerSprite.get();
  if (!m || !hero) return _startPoss;
  return m->WorldToCell(hero->transform().position());
}

// A map without a mover component never blocks input.
bool WorldController::CanMove() const {
  MoveWorldCamera* mover = moveWorldCamera.get();
  return !mover || mover->CanMove();
}

void WorldController::Start() {
  if (!moveWorldCamera)
    if (engine::world::Camera* c = cam.get())
      moveWorldCamera = c->gameObject().GetComponent<MoveWorldCamera>();
  // Must be set before the first Update, because LoadLocation detects movement by comparing with
  // it.
  _startPoss = HeroCell();
  GetPlayerPosition(_startPoss);
  APIManager* api = APIManager::Find();
  if (!api) {
    engine::log::Error("No server operations component is open; the map shows no locations.");
    return;
  }
  // The tiles come through the callback; while there are none, Update skips LoadLocation and
  // TileAt finds nothing.
  StartCoroutine(api->GetWorldTiles([this](List<Ptr<WorldTileInfo>> list) { SetUpTiles(list); }));
}

void WorldController::SetUpTiles(List<Ptr<WorldTileInfo>> list) {
  // Stored before the label checks below, so cell lookups work even when no labels can be placed.
  worldTileInfos = std::move(list);
  engine::GameObject* parent = LableParent.get();
  engine::world::Tilemap* m = map.get();
  if (!parent || !m) return;
  // Labels are made only under a parent that is active and still empty. A parent that already has
  // children is just shown, so a second list does not double them.
  if (!parent->activeSelf() || !parent->childObjects().empty()) {
    parent->SetActive(true);
    return;
  }
  // Without a character the level counts as 1, which makes places from level 3 up red.
  const int level = MainController::character ? MainController::character->lvl : 1;
  if (!worldTileInfos) return;
  for (const auto& tile : *worldTileInfos) {
    if (!tile || !tile->position) continue;
    engine::GameObject* prefab = LabelTemplate(*tile, level);
    if (!prefab) continue;
    engine::GameObject& label = engine::Instantiate(*prefab, &parent->transform());
    label.SetName(tile->name.value_or(prefab->name()));
    engine::Vector3 at = m->GetCellCenterWorld({tile->position->x, tile->position->y, 0});
    at.z = 0;
    label.transform().SetPosition(at);
  }
}

// LoadLocation runs before Keys, so Return in the frame of a step already acts on the cell just
// reached.
void WorldController::Update() {
  if (worldTileInfos) LoadLocation();
  Tip();
  Keys();
}

// CanMove guards only the enter button; an open confirmation is answered even while movement is
// blocked.
void WorldController::Keys() {
  if (!engine::Input::GetKeyDown(engine::KeyCode::Return)) return;
  // Return answers the confirmation, or else presses the enter button.
  if (Shown(AskWindowOpenLocation)) {
    SetShown(AskWindowOpenLocation, false);
    OpenLocation();
  } else if (CanMove() && Shown(LoadLocationButton)) {
    OpenLocation();
  }
}

void WorldController::LoadLocation() {
  const engine::Vector3Int cell = HeroCell();
  const auto& hero = MainController::character;
  // In a party the shared position is refreshed on every call, even when the hero stands still;
  // otherwise this method leaves it alone.
  if (hero && hero->partyId) GetPlayerPosition(cell);
  if (cell != _startPoss) {
    _startPoss = cell;
    Ptr<WorldTileInfo> tile = TileAt(cell, true);
    if (!tile) {
      SetShown(LoadLocationButton, false);
      // Clearing the place along with the button makes OpenLocation do nothing on empty ground.
      location = nullptr;
      return;
    }
    location = tile;
  } else {
    // Same cell as before. The lookup is still needed while the button is hidden: Start has
    // already recorded the first cell, so a hero who begins on a place gets the button through
    // this branch.
    if (Shown(LoadLocationButton)) return;
    Ptr<WorldTileInfo> tile = TileAt(_startPoss, true);
    if (!tile) return;
    location = tile;
  }
  SetShown(LoadLocationButton, true);
  SetOpenButtonSprite();
}

void WorldController::SetOpenButtonSprite() {
  engine::GameObject* button = LoadLocationButton.get();
  if (!button || !location) return;
  // Order expected in OpenLocationSprites: 0 for other places, 1 for vendors, 2 for castles. With
  // only two sprites a castle leaves the button's image as it was.
  const std::size_t index = location->type == LocationType::VENDOR   ? 1
                            : location->type == LocationType::CASTLE ? 2
                                                                     : 0;
  if (index >= OpenLocationSprites.size()) return;
  if (auto* image = button->GetComponent<engine::ui::Image>())
    image->sprite = OpenLocationSprites[index];
}

// Places of type NONE only open the info window and stay in this scene; castles and vendors switch
// scene.
void WorldController::OpenLocation() {
  if (!location) return;
  if (location->type == LocationType::NONE) {
    SetShown(LocationInfoWindow, true);
    if (engine::GameObject* window = LocationInfoWindow.get())
      if (auto* info = window->GetComponent<GlobalLocationInfo>()) info->SetUpInfo(location);
    return;
  }
  using engine::PlayerPrefs;
  // The preferences are written before LoadScene so that the next scene can read where the player
  // came from and which place was entered.
  PlayerPrefs::SetString(prefs::kPreviousScene, engine::SceneManager::GetActiveScene().name());
  PlayerPrefs::SetInt(prefs::kVendorId, location->vendorId);
  PlayerPrefs::SetInt("backgroundId", location->backgroundId);
  PlayerPrefs::SetFloat(prefs::kLastLocationId, static_cast<float>(location->id));
  engine::SceneManager::LoadScene(location->type == LocationType::CASTLE ? "Castle" : "Vendor");
}

// `tile` must not be null, as its name is read here. Setting `location` first makes a later
// confirmation open the very place named in the question.
void WorldController::ShowAskWindow(const Ptr<WorldTileInfo>& tile) {
  location = tile;
  if (engine::ui::Text* title = AskWindowTitle.get())
    title->text = "Enter " + tile->name.value_or("this place") + "?";
  SetShown(AskWindowOpenLocation, true);
}

void WorldController::OnMouseDown() {
  engine::world::Tilemap* m = map.get();
  engine::world::Camera* c = cam.get();
  if (!m || !c) return;
  const engine::Vector3 pointer = engine::Input::mousePosition();
  const engine::Vector3Int cell = m->WorldToCell(c->ScreenToWorldPoint(pointer));
  // Only a click on the hero's own cell asks to enter; clicks on other cells are ignored here.
  if (cell != HeroCell()) return;
  if (Ptr<WorldTileInfo> tile = TileAt(cell, true)) ShowAskWindow(tile);
}

void WorldController::OnTriggerEnter2D(engine::world::Collider2D& other) {
  if (other.gameObject().name() != "Player") return;
  engine::world::Tilemap* m = map.get();
  auto* walker = other.gameObject().GetComponent<WorldCharacter>();
  if (!m || !walker) return;
  const engine::Vector3 hero = other.transform().position();
  const engine::Vector3Int targetCell = m->WorldToCell(walker->target);
  // The walker's target must lie in the cell he is in now, so merely crossing a place on the way
  // to another raises no question.
  if (targetCell != m->WorldToCell(hero)) return;
  Ptr<WorldTileInfo> tile = TileAt(targetCell, true);
  if (!tile || !location) return;
  // Saves the world position, not the cell, as JSON with six decimals: x 1.5, y -2, z 0 become
  // {"x":1.500000,"y":-2.000000,"z":0.000000}.
  engine::PlayerPrefs::SetString("WorldPosition", "{\"x\":" + std::to_string(hero.x) +
                                                      ",\"y\":" + std::to_string(hero.y) +
                                                      ",\"z\":" + std::to_string(hero.z) + "}");
  ShowAskWindow(tile);
}

// TipRutine stays set after the coroutine has finished, until the button is released. That keeps a
// second one from starting and lets the release hide the window; a release within the first second
// cancels the tip before it appears.
void WorldController::Tip() {
  if (engine::Input::GetMouseButtonDown(0) && !TipRutine && CanMove() &&
      !MoveWorldCamera::PressedOnWidgets())
    TipRutine = StartCoroutine(ShowLocationTip());
  if (engine::Input::GetMouseButtonUp(0) && TipRutine) {
    StopCoroutine(*TipRutine);
    TipRutine.reset();
    SetShown(TipWindow, false);
  }
}

engine::Routine WorldController::ShowLocationTip() {
  co_await engine::WaitForSeconds{1};
  engine::world::Tilemap* m = map.get();
  engine::world::Camera* c = cam.get();
  if (!m || !c) co_return;
  // The pointer is read after the wait, so the tip describes the cell under it now, not the one
  // first pressed.
  const engine::Vector3Int cell =
      m->WorldToCell(c->ScreenToWorldPoint(engine::Input::mousePosition()));
  Ptr<WorldTileInfo> tile = TileAt(cell, true);
  if (!tile) co_return;
  SetShown(TipWindow, true);
  if (engine::GameObject* window = TipWindow.get())
    if (auto* tip = window->GetComponent<LocationTip>()) tip->SetUp(*tile);
}

// Despite its name this stores the given cell in MainController::PlayerPosition, creating the
// object on first use. The values are map cell coordinates, not world units.
void WorldController::GetPlayerPosition(engine::Vector3Int cell) {
  if (!MainController::PlayerPosition)
    MainController::PlayerPosition = std::make_shared<WorldPosition>();
  MainController::PlayerPosition->x = cell.x;
  MainController::PlayerPosition->y = cell.y;
}

}  // namespace velmora
