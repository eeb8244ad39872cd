#pragma once
// On a common parent of two panels: a used (double-clicked) view moves to the other panel.
#include "engine/core/Component.h"

namespace velmora {

class DadItem;
class StackGroup;

class ClickEquipGroup : public engine::Component {
 public:
  engine::Ref<StackGroup> firstGroup;
  engine::Ref<StackGroup> secondGroup;

  void OnItemUse(DadItem* item);
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
