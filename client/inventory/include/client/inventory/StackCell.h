#pragma once
// A cell of a panel that merges equal stacks (same view name = same item) up to its limit.
#include "engine/core/Component.h"

namespace velmora {

class DadCell;
class StackItem;

class StackCell : public engine::Component {
 public:
  int cellStackLimit = 100;

  StackItem* GetStackItem() const;
  void RemoveStackItem();
  bool HasSameItem(const StackItem* item) const;
  int GetAllowedSpace() const;
  // Moves up to `limit` of `stackItem` into this cell; the amount moved.
  int UniteStack(StackItem* stackItem, int limit);
  bool SwapStacks(StackCell* sourceStackCell);
  DadCell* cell() const;

  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
