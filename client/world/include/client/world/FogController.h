#pragma once
// The fog of war over the world map. The explored-cell list is shared by every fog component of
// the run; a fog component repaints from it in UpdateTiles().
#include "client/net/Records.h"
#include "engine/core/Component.h"

namespace velmora {

class FogController : public engine::Component {
 public:
  // The cells whose fog has been removed, in the order they were added or received.
  static inline List<Ptr<TileCell>> fogTiles;
};

}  // namespace velmora
