/*
 * Moves a used item view to the other of two paired panels when ClickItem::UseItem sends
 * "OnItemUse" up the hierarchy. The whole stack is offered to the other panel first, and an
 * exchange with a similar stack is tried when nothing could be added.
 */
#include "client/inventory/ClickEquipGroup.h"

#include "client/inventory/DadItem.h"
#include "client/inventory/StackGroup.h"
#include "client/inventory/StackItem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace velmora {

void ClickEquipGroup::OnItemUse(DadItem* item) {
  if (!item) return;
  auto* stack = item->GetComponent<StackItem>();
  if (!stack) return;
  StackGroup* from = item->gameObject().GetComponentInAncestors<StackGroup>();
  StackGroup* target = nullptr;
  if (from && from == firstGroup.get())
    target = secondGroup.get();
  else if (from && from == secondGroup.get())
    target = firstGroup.get();
  if (!target) return;
  // Taken before AddItem, since a move can remove the view; the raw pointers could not show that
  // afterwards.
  const engine::Ref<StackItem> used(stack);
  const engine::Ref<StackGroup> to(target);
  if (target->AddItem(stack, stack->GetStack()) > 0 || !used || !to) return;
  const std::vector<StackItem*> similar = to->GetSimilarStackItems(used.get());
  if (!similar.empty()) to->ReplaceItems(similar.front(), used.get(), from);
}

void ClickEquipGroup::Reflect(engine::TypeBuilder& t) {
  t.Field("firstGroup", &ClickEquipGroup::firstGroup)
      .Field("secondGroup", &ClickEquipGroup::secondGroup);
  t.Method("OnItemUse", &ClickEquipGroup::OnItemUse);
}

}  // namespace velmora
