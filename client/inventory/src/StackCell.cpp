/*
 * Applies the stack rules to one cell: how much fits, which stacks match and how items come in.
 * UniteStack is the main way in and returns the amount moved. It places a whole stack, copies part
 * of one into an empty cell, or merges into a matching stack. The held item is not stored here but
 * asked of the DadCell on the same object.
 */
#include "client/inventory/StackCell.h"

#include <algorithm>

#include "client/inventory/DadCell.h"
#include "client/inventory/DadItem.h"
#include "client/inventory/SortCell.h"
#include "client/inventory/StackItem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"

namespace velmora {

DadCell* StackCell::cell() const {
  return GetComponent<DadCell>();
}

StackItem* StackCell::GetStackItem() const {
  DadCell* c = cell();
  DadItem* view = c ? c->GetDadItem() : nullptr;
  return view ? view->GetComponent<StackItem>() : nullptr;
}

void StackCell::RemoveStackItem() {
  if (DadCell* c = cell()) c->RemoveItem();
}

bool StackCell::HasSameItem(const StackItem* item) const {
  const StackItem* mine = GetStackItem();
  if (!mine || !item) return false;
  if (mine->name() == item->name()) return true;
  // Two parts of one split stack carry different ids (the server gives the split part its own):
  // stackable views of one template are the same item too.
  const auto* a = mine->GetComponent<DadItem>();
  const auto* b = item->GetComponent<DadItem>();
  // With a maxStack of 20 on both sides, stacks of 5 and 1 of one template match. Two single units
  // do not match by this rule, and neither do items with a maxStack of 1; those need equal names.
  return a && b && a->item && b->item && mine->maxStack > 1 && item->maxStack > 1 &&
         a->item->base_item_id == b->item->base_item_id && a->item->count > 0 &&
         (a->item->count > 1 || b->item->count > 1 || mine->GetStack() > 1 || item->GetStack() > 1);
}

int StackCell::GetAllowedSpace() const {
  const StackItem* mine = GetStackItem();
  if (!mine) return cellStackLimit;
  // A cell limit of 50, an item maximum of 20 and 15 held leave 5. An overfull stack gives a
  // negative number, which callers must raise to 0.
  return std::min(cellStackLimit, mine->maxStack) - mine->GetStack();
}

int StackCell::UniteStack(StackItem* stackItem, int limit) {
  if (!stackItem) return 0;
  const int space = GetAllowedSpace();
  DadCell* me = cell();
  if (!me) return 0;
  StackItem* mine = GetStackItem();
  if (!mine) {
    auto* view = stackItem->GetComponent<DadItem>();
    if (!SortCell::IsSortAllowed(&gameObject(), view)) return 0;
    // The same object moves only when the whole stack is wanted and fits; otherwise a copy takes a
    // part.
    if (space >= limit && limit == stackItem->GetStack()) {
      if (DadCell* from = stackItem->gameObject().GetComponentInAncestors<DadCell>())
        DadCell::SwapItems(me, from);
      else
        me->AddItem(view);
      return limit;
    }
    // Taking 4 from a stack of 10 gives the copy 4 and leaves 6 in the original.
    const int moved = std::min({stackItem->GetStack(), space, limit});
    if (moved <= 0 || !view) return 0;
    engine::GameObject& copy = engine::Instantiate(stackItem->gameObject());
    copy.SetName(stackItem->name());
    auto* copyView = copy.GetComponent<DadItem>();
    auto* copyStack = copy.GetComponent<StackItem>();
    if (!copyView || !copyStack) return 0;
    copyView->item = view->item;
    copyStack->defaultStack = moved;
    me->AddItem(copyView);
    copyStack->SetStack(moved);
    stackItem->ReduceStack(moved);
    return moved;
  }
  if (!HasSameItem(stackItem)) return 0;
  const int moved = std::max(0, std::min({stackItem->GetStack(), space, limit}));
  if (moved == 0) return 0;
  // The merge is reported for the incoming stack: `moved` of it now lie in this cell.
  if (auto* view = stackItem->GetComponent<DadItem>()) DadCell::ReportMerge(*me, *view, moved);
  // Amounts change only after the report, so its receiver is called while both stacks still have
  // their old sizes.
  mine->AddStack(moved);
  stackItem->ReduceStack(moved);
  return moved;
}

bool StackCell::SwapStacks(StackCell* sourceStackCell) {
  if (!sourceStackCell) return false;
  StackItem* mine = GetStackItem();
  StackItem* theirs = sourceStackCell->GetStackItem();
  if (!mine || !theirs) return false;
  // Each view is tested against the cell it would enter. Filters and limits are checked before
  // anything moves, so a refused swap leaves both stacks in place.
  if (!SortCell::IsSortAllowed(&gameObject(), theirs->GetComponent<DadItem>()) ||
      !SortCell::IsSortAllowed(&sourceStackCell->gameObject(), mine->GetComponent<DadItem>()))
    return false;
  if (cellStackLimit < theirs->GetStack() || sourceStackCell->cellStackLimit < mine->GetStack())
    return false;
  DadCell::SwapItems(cell(), sourceStackCell->cell());
  return true;
}

void StackCell::Reflect(engine::TypeBuilder& t) {
  t.Field("cellStackLimit", &StackCell::cellStackLimit);
}

}  // namespace velmora
