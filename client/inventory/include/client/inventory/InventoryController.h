#pragma once
// The inventory screen's controller, found by its object name "InventoryController". The cached
// item list lives for the whole run and is replaced whole by the inventory operations of the
// server; the screen redraws from it in updateUIItems().
#include "client/state/GameState.h"
#include "engine/core/Component.h"

namespace velmora {

// The cached item list (inventory) is that of state::InventoryController.
class InventoryController : public engine::Component, public state::InventoryController {
 public:
};

}  // namespace velmora
