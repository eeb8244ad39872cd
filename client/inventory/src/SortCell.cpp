/*
 * Limits which item types a cell accepts. An empty list admits any view; otherwise the view needs
 * a SortItem whose type is listed. This one test serves direct callers, vetoes drag and drop
 * requests, and decides whether the cell lights up while a view is dragged.
 */
#include "client/inventory/SortCell.h"

#include <algorithm>

#include "client/inventory/DadCell.h"
#include "client/inventory/DadItem.h"
#include "client/inventory/Highlight.h"
#include "client/inventory/SortItem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace velmora {

bool SortCell::IsSortAllowed(const DadItem* view) const {
  if (!view) return false;
  if (allowedItemTypes.empty()) return true;
  const auto* sort = view->GetComponent<SortItem>();
  if (!sort) return false;
  return std::find(allowedItemTypes.begin(), allowedItemTypes.end(), sort->itemType) !=
         allowedItemTypes.end();
}

bool SortCell::IsSortAllowed(const engine::GameObject* cell, const DadItem* view) {
  if (!cell || !view) return false;
  const auto* filter = cell->GetComponent<SortCell>();
  // A cell with no filter accepts any view, though a null cell or view is refused above.
  return !filter || filter->IsSortAllowed(view);
}

void SortCell::OnDadCellEvent(DadEventDescriptor& desc) {
  DadCell* other = nullptr;
  // Either way the view tested is the one that would come into this cell: the other cell is the
  // source on a drop and the destination on a drag.
  if (desc.triggerType == TriggerType::DropCellRequest)
    other = desc.sourceCell.get();
  else if (desc.triggerType == TriggerType::DragCellRequest)
    other = desc.destinationCell.get();
  else
    return;
  DadItem* view = other ? other->GetDadItem() : nullptr;
  if (view && !IsSortAllowed(view)) desc.cellPermission = false;
}

SortItem* SortCell::GetSortItem() const {
  auto* cell = GetComponent<DadCell>();
  DadItem* view = cell ? cell->GetDadItem() : nullptr;
  return view ? view->GetComponent<SortItem>() : nullptr;
}

void SortCell::OnEnable() {
  // The callbacks hold a Ref instead of a bare this, so a call after the component is gone returns
  // at once.
  const engine::Ref<SortCell> self(this);
  startId_ = DadItem::SubscribeDragStart([self](DadItem& view) {
    if (!self || !self->IsSortAllowed(&view)) return;
    if (auto* h = self->GetComponent<Highlight>()) h->StartHighlight();
  });
  endId_ = DadItem::SubscribeDragEnd([self](DadItem&) {
    if (!self) return;
    if (auto* h = self->GetComponent<Highlight>()) h->StopHighlight();
  });
}

void SortCell::OnDisable() {
  DadItem::Unsubscribe(startId_);
  DadItem::Unsubscribe(endId_);
}

void SortCell::Reflect(engine::TypeBuilder& t) {
  t.Field("allowedItemTypes", &SortCell::allowedItemTypes);
  t.Method("OnDadCellEvent", &SortCell::OnDadCellEvent);
}

}  // namespace velmora
