/*
 * Carries out stack moves within and between panels of cells. The group refuses the drag and drop
 * requests and does the work itself: a state machine picks up the end of the drop and starts a
 * coroutine, which may wait for the split window, then trades, distributes, merges or swaps, and
 * finally notifies listeners. Distribution fills matching stacks before free cells and returns the
 * amount moved. The split window and the global split switch are static, shared by all groups.
 * Items are held by Ref, because a move can use one up.
 */
#include "client/inventory/StackGroup.h"
#include "client/core/SystemMessage.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "client/inventory/DadCell.h"
#include "client/inventory/DadItem.h"
#include "client/inventory/PriceGroup.h"
#include "client/inventory/PriceItem.h"
#include "client/inventory/SortCell.h"
#include "client/inventory/SplitInterface.h"
#include "client/inventory/StackCell.h"
#include "client/inventory/StackItem.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"

namespace velmora {

bool StackGroup::globalSplit = false;
engine::Ref<SplitInterface> StackGroup::splitInterface;

namespace {

StackGroup* GroupOf(const DadCell* cell) {
  return cell ? cell->gameObject().GetComponentInAncestors<StackGroup>() : nullptr;
}

PriceGroup* PriceGroupOf(const DadCell* cell) {
  return cell ? cell->gameObject().GetComponentInAncestors<PriceGroup>() : nullptr;
}

}  // namespace

std::vector<StackCell*> StackGroup::Cells() const {
  return gameObject().GetComponentsInChildren<StackCell>(true);
}

void StackGroup::Awake() {
  // The first group to wake sets the shared window; later ones stop here for as long as it exists.
  if (splitInterface) return;
  if (auto* found = engine::GameObject::FindObjectOfType<SplitInterface>(true)) {
    splitInterface = found;
    return;
  }
  // No window in the screen: one is made from the template, in front of this panel's siblings.
  std::error_code ec;
  // With no prefab file the window stays unset here, and a drop then moves its stack without
  // asking for an amount. The error_code overload keeps a file system error from throwing.
  if (!std::filesystem::exists(engine::SceneManager::PrefabPath("SplitInterface"), ec)) return;
  engine::GameObject& window = engine::InstantiatePrefab("SplitInterface", transform().parent());
  window.SetName("SplitInterface");
  window.transform().SetAsLastSibling();
  window.SetActive(false);
  splitInterface = window.GetComponent<SplitInterface>();
}

int StackGroup::AddItem(StackItem* stackItem, int limit) {
  if (!stackItem) return 0;
  DadCell* from = stackItem->gameObject().GetComponentInAncestors<DadCell>();
  // The former group and the sound are read before the move, since afterwards the item may lie in
  // another cell or be gone.
  StackGroup* former = GroupOf(from);
  const engine::audio::AudioClipRef sound = stackItem->sound;
  const int moved = DistributeAnywhere(stackItem, limit, nullptr);
  SendNotification(former, this);
  if (moved > 0) PlaySound(sound);
  return moved;
}

// For 10 units and room for 4 in matching stacks, 4 go there and the other 6 are offered to free
// cells. The reserved cell is skipped in both passes.
int StackGroup::DistributeAnywhere(StackItem* stackItem, int amount, StackCell* reserved) {
  const engine::Ref<StackItem> item(stackItem);
  int moved = DistributeInItems(stackItem, amount, reserved);
  // The first pass may use the item up, in which case the Ref is null and the second pass must not
  // run.
  if (item && amount - moved > 0) moved += DistributeInCells(item.get(), amount - moved, reserved);
  return moved;
}

int StackGroup::DistributeInItems(StackItem* stackItem, int amount, StackCell* reserved) {
  const engine::Ref<StackItem> item(stackItem);
  int moved = 0;
  for (StackCell* cell : Cells()) {
    if (!item || amount - moved <= 0) break;
    if (cell == reserved || !cell->HasSameItem(item.get())) continue;
    // The item's own cell also matches by name, and a stack must not be merged into itself.
    if (cell->GetStackItem() == item.get()) continue;
    moved += cell->UniteStack(item.get(), amount - moved);
  }
  return moved;
}

int StackGroup::DistributeInCells(StackItem* stackItem, int amount, StackCell* reserved) {
  const engine::Ref<StackItem> item(stackItem);
  int moved = 0;
  for (StackCell* cell : GetFreeStackCells(stackItem)) {
    // The amount check also ends the loop when the whole stack has moved into one cell, where the
    // item lives on and would otherwise be moved again.
    if (!item || amount - moved <= 0) break;
    if (cell == reserved) continue;
    moved += cell->UniteStack(item.get(), amount - moved);
  }
  return moved;
}

void StackGroup::RemoveItem(StackCell* stackCell, int limit) {
  RemoveItem(stackCell ? stackCell->GetStackItem() : nullptr, limit);
}

void StackGroup::RemoveItem(StackItem* stackItem, int limit) {
  if (!stackItem) return;
  stackItem->ReduceStack(limit);
  SendNotification(nullptr, this);
  PlaySound(trashBinSound);
}

bool StackGroup::ReplaceItems(StackItem* currentStackItem, StackItem* sourceStackItem,
                              StackGroup* sourceStackGroup) {
  if (!currentStackItem || !sourceStackItem || !sourceStackGroup) return false;
  const engine::Ref<StackItem> source(sourceStackItem);
  StackCell* cell = currentStackItem->GetStackCell();
  const engine::Ref<StackCell> held(cell);
  // The current item has to leave first, because the source item goes in only if the cell is empty
  // afterwards. If the source group has room for just a part, the rest keeps the cell occupied and
  // the result is false.
  sourceStackGroup->DistributeAnywhere(currentStackItem, currentStackItem->GetStack(), nullptr);
  bool replaced = false;
  if (held && source && !held->GetStackItem()) {
    held->UniteStack(source.get(), source->GetStack());
    if (source) PlaySound(source->sound);
    replaced = true;
  }
  SendNotification(sourceStackGroup, this);
  return replaced;
}

int StackGroup::GetAllowedSpace(StackItem* stackItem) {
  // The sum is 64 bits wide because a few cells with large limits can exceed int; the result is
  // capped at the int maximum.
  std::int64_t total = 0;
  for (StackCell* cell : Cells()) {
    auto* c = cell->cell();
    const bool free =
        c && !c->GetDadItem() &&
        SortCell::IsSortAllowed(&cell->gameObject(),
                                stackItem ? stackItem->GetComponent<DadItem>() : nullptr);
    // A cell counts if it is free and its filter admits the item, or if it holds a matching stack.
    // An overfull stack adds 0 instead of lowering the total.
    if (free || cell->HasSameItem(stackItem)) total += std::max(0, cell->GetAllowedSpace());
  }
  return static_cast<int>(std::min<std::int64_t>(total, std::numeric_limits<int>::max()));
}

std::vector<StackCell*> StackGroup::GetFreeStackCells(StackItem* stackItem) {
  std::vector<StackCell*> out;
  // A null item gives a null view, which the filter refuses, so the list is then empty.
  const DadItem* view = stackItem ? stackItem->GetComponent<DadItem>() : nullptr;
  for (StackCell* cell : Cells())
    if (auto* c = cell->cell();
        c && !c->GetDadItem() && SortCell::IsSortAllowed(&cell->gameObject(), view))
      out.push_back(cell);
  return out;
}

std::vector<StackItem*> StackGroup::GetSimilarStackItems(StackItem* stackItem) {
  std::vector<StackItem*> out;
  const DadItem* view = stackItem ? stackItem->GetComponent<DadItem>() : nullptr;
  for (StackCell* cell : Cells())
    if (StackItem* held = cell->GetStackItem();
        held && SortCell::IsSortAllowed(&cell->gameObject(), view))
      out.push_back(held);
  return out;
}

void StackGroup::OnDadGroupEvent(DadEventDescriptor& desc) {
  // Refusing a request arms the group, and the next DropEnd starts the coroutine. While it is
  // Busy, further events are ignored here, so a second coroutine cannot start before the first has
  // finished.
  switch (myState) {
    case MyState::WaitForRequest:
      if (desc.triggerType == TriggerType::DragGroupRequest ||
          desc.triggerType == TriggerType::DropGroupRequest) {
        desc.groupPermission = false;
        myState = MyState::WaitForEvent;
      }
      break;
    case MyState::WaitForEvent:
      if (desc.triggerType == TriggerType::DragEnd) {
        // A drag end between two different groups puts this one back to waiting for a request;
        // within one group it keeps waiting for the drop end.
        if (GroupOf(desc.sourceCell.get()) != GroupOf(desc.destinationCell.get()))
          myState = MyState::WaitForRequest;
      } else if (desc.triggerType == TriggerType::DropEnd) {
        myState = MyState::Busy;
        StartCoroutine(EventHandler(desc));
      }
      break;
    case MyState::Busy:
      break;
  }
}

// The descriptor is taken by value because the coroutine can suspend and go on after the caller's
// own descriptor is gone.
engine::Routine StackGroup::EventHandler(DadEventDescriptor desc) {
  DadCell* sourceCell = desc.sourceCell.get();
  DadCell* destinationCell = desc.destinationCell.get();
  StackGroup* sourceGroup = GroupOf(sourceCell);
  StackGroup* destinationGroup = GroupOf(destinationCell);
  auto* sourceStack = sourceCell ? sourceCell->GetComponent<StackCell>() : nullptr;
  auto* destinationStack = destinationCell ? destinationCell->GetComponent<StackCell>() : nullptr;
  // Both ends need a group and a stack cell. This early exit must reset the state as well, or the
  // group would stay Busy and ignore all later drops.
  if (!sourceGroup || !destinationGroup || !sourceStack || !destinationStack) {
    desc.groupPermission = false;
    SendNotification(sourceGroup, destinationGroup);
    myState = MyState::WaitForRequest;
    co_return;
  }
  // Objects may be destroyed while the split window is open, so the groups, cells and items are
  // held by Refs that are tested again after the wait.
  const engine::Ref<StackGroup> source(sourceGroup), destination(destinationGroup);
  const engine::Ref<StackCell> srcCell(sourceStack), dstCell(destinationStack);
  engine::Ref<StackItem> mine(destinationStack->GetStackItem());
  engine::Ref<StackItem> theirs(sourceStack->GetStackItem());
  PriceItem* price = theirs ? theirs->GetComponent<PriceItem>() : nullptr;
  PriceGroup* buyer = PriceGroupOf(destinationCell);
  PriceGroup* seller = PriceGroupOf(sourceCell);
  // It is a trade only when the item has a price and the two cells belong to different price
  // groups; a move inside one price group costs nothing.
  const bool trade = price && buyer && seller && buyer != seller;
  int limit = theirs ? theirs->GetStack() : 0;
  const bool differ = source.get() != destination.get();

  // Objects after this panel in the file may not have existed when it woke.
  if (!splitInterface) splitInterface = engine::GameObject::FindObjectOfType<SplitInterface>(true);
  // The global switch asks for an amount on every drop, while splitOuter asks only when the groups
  // differ. Without the window the limit stays at the whole stack.
  if (splitInterface && theirs &&
      (globalSplit || (differ && (source->splitOuter || destination->splitOuter)))) {
    splitInterface->ShowSplitter(theirs.get(), trade ? price : nullptr);
    const engine::Ref<SplitInterface> window(splitInterface);
    while (window && window->gameObject().activeSelf()) co_await engine::WaitForEndOfFrame{};
    // The right amount is the part to move. Zero, or a window that has vanished, skips the move
    // below.
    limit = window ? window->GetRightAmount() : 0;
  }

  if (limit > 0 && theirs && srcCell && dstCell) {
    // Between different groups, arrange mode on either side ignores the exact target cell and lets
    // this group place the stack wherever it fits.
    if (differ && source && destination && (source->arrangeMode || destination->arrangeMode)) {
      if (trade) {
        const int each = price->GetPrice();
        // The cost is worked out in 64 bits, since 50,000 units at 50,000 each exceed int. Once it
        // is known to be below the buyer's cash, the int products below fit too.
        if (static_cast<std::int64_t>(buyer->GetCash()) > static_cast<std::int64_t>(limit) * each) {
          const int moved = DistributeAnywhere(theirs.get(), limit, nullptr);
          // Payment follows what was moved, not what was asked: 5 wanted at 10 each with room for
          // 3 costs 30.
          if (moved > 0) {
            seller->AddCash(moved * each);
            buyer->SpendCash(moved * each);
          }
        }
      } else {
        DistributeAnywhere(theirs.get(), limit, nullptr);
      }
    } else if (!arrangeMode) {
      // An empty target takes what fits, and any rest stays in the source cell.
      if (!mine) {
        dstCell->UniteStack(theirs.get(), limit);
      } else if (SortCell::IsSortAllowed(&dstCell->gameObject(), theirs->GetComponent<DadItem>()) &&
                 SortCell::IsSortAllowed(&srcCell->gameObject(), mine->GetComponent<DadItem>())) {
        if (dstCell->HasSameItem(theirs.get())) {
          dstCell->UniteStack(theirs.get(), limit);
        } else if (dstCell->SwapStacks(srcCell.get())) {
          // After a swap, the stack now in the source cell is offered to matching stacks of this
          // group. Its own cell is excluded, and what finds no room stays there.
          if (StackItem* back = srcCell ? srcCell->GetStackItem() : nullptr)
            DistributeInItems(back, back->GetStack(), srcCell.get());
        } else {
          // The swap was refused, for instance by a cell limit, so the held stack has to make
          // room. It goes to other cells of this group first, with the target reserved so that it
          // cannot return there. If 7 of 10 fit, the remaining 3 are offered to the source group.
          const int left =
              mine->GetStack() - DistributeAnywhere(mine.get(), mine->GetStack(), dstCell.get());
          if (mine && left > 0 && source) source->DistributeAnywhere(mine.get(), left, nullptr);
          // The incoming stack enters only if the target was really emptied; otherwise it stays
          // where it is.
          if (dstCell && theirs && !dstCell->GetStackItem())
            dstCell->UniteStack(theirs.get(), limit);
        }
      }
    }
  }

  // Listeners are told even when nothing moved, so the message alone does not prove a change.
  SendNotification(source.get(), destination.get());
  if (trashBinMode) {
    // In trash bin mode the target cell is emptied after the move, which discards whatever it
    // holds by then.
    if (dstCell) dstCell->RemoveStackItem();
    PlaySound(trashBinSound);
  } else if (theirs) {
    PlaySound(theirs->sound);
  }
  // The state is released last, after the notifications, so events raised by them are still
  // ignored.
  myState = MyState::WaitForRequest;
}

void StackGroup::ToggleGlobalSplit() {
  globalSplit = !globalSplit;
}

void StackGroup::SendNotification(StackGroup* sourceGroup, StackGroup* destinationGroup) {
  if (sourceGroup) sourceGroup->gameObject().SendMessageUpwards("OnStackGroupEvent");
  if (destinationGroup) destinationGroup->gameObject().SendMessageUpwards("OnStackGroupEvent");
  for (const auto& receiver : eventAdditionalReceivers)
    if (receiver) receiver->SendMessage("OnStackGroupEvent");
}

void StackGroup::PlaySound(const engine::audio::AudioClipRef& clip) {
  // With no audio source or no clip the call is silent, so callers need not check either.
  if (audioSource && clip) audioSource->PlayOneShot(clip);
}

void StackGroup::Reflect(engine::TypeBuilder& t) {
  // The static split switch and window are not reflected, as they belong to no single group.
  t.Field("splitOuter", &StackGroup::splitOuter)
      .Field("arrangeMode", &StackGroup::arrangeMode)
      .Field("trashBinMode", &StackGroup::trashBinMode)
      .Field("trashBinSound", &StackGroup::trashBinSound)
      .Field("audioSource", &StackGroup::audioSource)
      .Field("eventAdditionalReceivers", &StackGroup::eventAdditionalReceivers)
      .Field("myState", &StackGroup::myState);
  t.Method("OnDadGroupEvent", &StackGroup::OnDadGroupEvent);
  t.Method("ToggleGlobalSplit", &StackGroup::ToggleGlobalSplit);
}

}  // namespace velmora
