#pragma once
// A cell's filter of item types: an empty list admits everything. While a view is dragged, every
// cell that admits it blinks (Highlight on the same object, when there is one).
#include <string>
#include <vector>

#include "client/inventory/DadEventDescriptor.h"
#include "engine/core/Component.h"

namespace velmora {

class DadItem;
class SortItem;

class SortCell : public engine::Component {
 public:
  std::vector<std::string> allowedItemTypes;

  bool IsSortAllowed(const DadItem* view) const;
  static bool IsSortAllowed(const engine::GameObject* cell, const DadItem* view);
  void OnDadCellEvent(DadEventDescriptor& desc);
  SortItem* GetSortItem() const;

  void OnEnable() override;
  void OnDisable() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  int startId_ = -1, endId_ = -1;
};

}  // namespace velmora
