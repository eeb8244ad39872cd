#pragma once
// WorldController: the map controller of the world screen. It asks the server for the special
// tiles (castles, vendors, hunting locations) and labels them on the map, follows the hero's cell
// to show the enter button, opens what the hero stands on (a castle or vendor screen, or the
// hunting-location window), asks before entering when the map is pressed under the hero or the
// hero arrives, shows a location's name under a finger held for a second, and keeps
// MainController::PlayerPosition. On the keyboard, Return answers the confirmation or presses the
// enter button. It sits on the object "World" with the map's trigger area.
// Main thread only.
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/gfx/SpriteField.h"
#include "engine/ui/Text.h"
#include "engine/world/Camera.h"
#include "engine/world/Collider2D.h"
#include "engine/world/Grid.h"
#include "protocol/Records.h"

namespace velmora {

class MoveWorldCamera;

class WorldController : public engine::Component,
                        public engine::world::IMouseDownHandler,
                        public engine::world::ITriggerEnter2DHandler {
 public:
  engine::Ref<engine::world::Camera> cam;
  engine::Ref<engine::world::Tilemap> map;
  List<Ptr<WorldTileInfo>> worldTileInfos;
  engine::Ref<engine::GameObject> AskWindowOpenLocation;
  engine::Ref<engine::GameObject> LoadLocationButton;
  engine::Ref<engine::GameObject> LocationInfoWindow;
  Ptr<WorldTileInfo> location;
  engine::Ref<engine::GameObject> PlayerSprite;
  engine::Vector3Int _startPoss;
  engine::Ref<engine::GameObject> LableParent;
  engine::Ref<engine::GameObject> PrefLocation;
  engine::Ref<engine::GameObject> PrefLocationGrey;
  engine::Ref<engine::GameObject> PrefLocationRed;
  engine::Ref<engine::GameObject> PrefVendor;
  engine::Ref<engine::GameObject> PrefCastle;
  // Enter button pictures: 0 hunting location, 1 vendor, 2 castle.
  std::vector<engine::SpriteRef> OpenLocationSprites;
  engine::Ref<engine::GameObject> TipWindow;
  std::optional<engine::Coroutine> TipRutine;
  engine::Ref<MoveWorldCamera> moveWorldCamera;
  // The confirmation window's line naming the location (left as it is when absent).
  engine::Ref<engine::ui::Text> AskWindowTitle;

  // Which label template a tile gets: a castle, a vendor, or a hunting location coloured by its
  // level against the hero's (two or more above red, two or more below grey); null for others.
  engine::GameObject* LabelTemplate(const WorldTileInfo& tile, int heroLevel) const;
  // The first tile at the cell (only enabled ones when asked), or null.
  Ptr<WorldTileInfo> TileAt(engine::Vector3Int cell, bool enabledOnly) const;
  engine::Vector3Int HeroCell() const;

  void SetUpTiles(List<Ptr<WorldTileInfo>> list);
  void LoadLocation();
  void SetOpenButtonSprite();
  void OpenLocation();
  engine::Routine ShowLocationTip();
  void GetPlayerPosition(engine::Vector3Int cell);

  void OnMouseDown() override;
  void OnTriggerEnter2D(engine::world::Collider2D& other) override;

  void Start() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void ShowAskWindow(const Ptr<WorldTileInfo>& tile);
  void Tip();
  void Keys();
  bool CanMove() const;
};

}  // namespace velmora
