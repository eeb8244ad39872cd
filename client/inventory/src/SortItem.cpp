/*
 * Gives an item view the type that cell filters compare, and finds the filter cell among its
 * ancestors.
 */
#include "client/inventory/SortItem.h"

#include "client/inventory/SortCell.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace velmora {

SortCell* SortItem::GetSortCell() const {
  return gameObject().GetComponentInAncestors<SortCell>();
}

void SortItem::Reflect(engine::TypeBuilder& t) {
  t.Field("itemType", &SortItem::itemType);
}

}  // namespace velmora
