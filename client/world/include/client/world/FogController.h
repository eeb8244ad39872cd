#pragma once
// FogController: the fog of war over the world map. Every cell the player has not explored
// carries a fog tile on its layer; the explored-cell list comes from the server when the screen
// opens. A tap on a fog cell that borders explored land (a side neighbour without fog or water)
// opens the reveal window naming the location there; confirming removes the fog and sends the
// whole explored list back. Cells revealed before the server's list arrives are merged into it.
// The explored-cell list is shared by every fog component of the run. Main thread only.
#include <vector>

#include "client/state/GameState.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/world/Camera.h"
#include "engine/world/Collider2D.h"
#include "engine/world/Grid.h"

namespace velmora {

// The explored-cell list (fogTiles: the cells whose fog has been removed, in the order they were
// added or received) is that of state::FogController.
class FogController : public engine::Component,
                      public state::FogController,
                      public engine::world::IMouseDownHandler {
 public:
  engine::Ref<engine::world::Camera> cam;
  engine::Ref<engine::world::Tilemap> map;
  engine::Vector3Int tilePos;
  engine::Ref<engine::GameObject> OpenTileWindow;
  // The soft fog edges drawn over explored cells next to fog (repainted with the fog).
  engine::Ref<engine::world::Tilemap> edges;

  // Whether a fog cell may be revealed: it carries fog ("void") and at least one side neighbour
  // carries neither fog nor water.
  static bool CanReveal(const engine::world::Tilemap& fog, engine::Vector3Int cell);

  void UpdateTiles();
  void GetLocatioInfo(engine::Vector3Int cell);
  void DelteTile();
  // The tap test at a screen point (a release, or a press on the fog layer).
  void TryOpen(engine::Vector2 screenPoint);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnMouseDown() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void RemoveFog(engine::Vector3Int cell);
  void PaintEdge(engine::Vector3Int cell);
  void PaintEdges(engine::Vector3Int around);
  void PaintAllEdges();
  std::vector<engine::Vector3Int> revealedHere_;
};

}  // namespace velmora
