#pragma once
// A quick slot: a cell (DadCell) holding the linked copy (QuickItem) of an item view. A view
// dropped on the slot stays where it was (the slot vetoes the move) and the slot makes a copy of
// it instead; the copy dragged out to empty space removes itself. The copy is made from the
// stored quick-item template (prefab "QuickItem").
#include "client/inventory/DadEventDescriptor.h"
#include "engine/core/Component.h"

namespace velmora {

class DadItem;
class QuickItem;

class QuickCell : public engine::Component {
 public:
  static constexpr const char* kTemplate = "QuickItem";

  // EmptyDrop: the slot's copy removes itself; DropEnd on this slot: a copy of the source cell's
  // view. The drop requests onto this slot are vetoed so the source view does not move.
  void OnDadGroupEvent(DadEventDescriptor& desc);
  // A copy of `item` (its ClickItem is the source; a quick copy dropped here links to its own
  // source) replaces the slot's copy; none without the slot's cell or a ClickItem to link.
  QuickItem* CreateQuickItem(DadItem* item);
  QuickItem* GetQuickItem() const;
  void RemoveQuickItem();

  static void Reflect(engine::TypeBuilder& t);
};

void RegisterQuickSlotComponents();

}  // namespace velmora
