#pragma once
// The fog of war over the world map. The explored-cell list is shared by every fog component of
// the run; a fog component repaints from it in UpdateTiles().
#include "client/state/GameState.h"
#include "engine/core/Component.h"

namespace velmora {

// The explored-cell list (fogTiles) is that of state::FogController.
class FogController : public engine::Component, public state::FogController {
 public:
};

}  // namespace velmora
