#pragma once
// The inventory screen's controller, found by its object name "InventoryController". The cached
// item list lives for the whole run and is replaced whole by the inventory operations of the
// server; the screen redraws from it in updateUIItems().
#include "client/net/Records.h"
#include "engine/core/Component.h"

namespace velmora {

class InventoryController : public engine::Component {
 public:
  // The player's items as the server last sent them; none until the first answer.
  static inline List<Ptr<Item>> inventory;
};

}  // namespace velmora
