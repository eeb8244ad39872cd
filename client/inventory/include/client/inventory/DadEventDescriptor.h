#pragma once
// What a cell tells the panels above it about a drag. Handlers named "OnDadGroupEvent" (on the
// target object and every ancestor that has one) and "OnDadCellEvent" (on the cell alone) receive
// it by reference and may clear a permission to veto the direct exchange of the two cells.
#include "engine/core/Ref.h"

namespace velmora {

class DadCell;

// The numbers are fixed: scene handlers and logs show them.
enum class TriggerType {
  EmptyDrop = 0,            // a drag ended over no cell; from the dragged view upward
  DragGroupRequest = 1,     // a drop is asked for; from the source cell upward
  DropGroupRequest = 2,     // a drop is asked for; from the destination cell upward
  DragCellRequest = 3,      // to the source cell only
  DropCellRequest = 4,      // to the destination cell only
  DragEnd = 5,              // the drag is over; from the source cell upward
  DropEnd = 6,              // the drag is over; from the destination cell upward
  ItemAdded = 7,            // a view was added to a cell; from that cell upward
  ItemWillBeDestroyed = 8,  // a cell's view is about to be destroyed; from that cell upward
};

struct DadEventDescriptor {
  TriggerType triggerType = TriggerType::EmptyDrop;
  engine::Ref<DadCell> sourceCell;
  engine::Ref<DadCell> destinationCell;
  bool cellPermission = true;
  bool groupPermission = true;
};

}  // namespace velmora
