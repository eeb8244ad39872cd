#pragma once
// The type name of an item view ("TWO_HAND", "HELMET", ...), read by the sort filters of cells.
#include <string>

#include "engine/core/Component.h"

namespace velmora {

class SortCell;

class SortItem : public engine::Component {
 public:
  std::string itemType;
  SortCell* GetSortCell() const;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
