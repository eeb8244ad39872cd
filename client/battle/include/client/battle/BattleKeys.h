#pragma once
// BattleKeys: the battle screen's keyboard. On the object of the BattleController:
//   1-5        block Head, Neck, Chest, Belt, Legs
//   Q W E R T  strike Head ... Legs (first weapon)
//   A S D F G  strike Head ... Legs (second weapon, when it is shown)
//   6-9        the first four skill buttons
//   Return     ready; on the result window, leave
// While the teammate picker is shown, 1-9 pick the n-th teammate instead of a block.
// A key does what a click on the same control does; hidden controls ignore it. Main thread only.
#include "engine/core/Component.h"

namespace velmora {

class BattleKeys : public engine::Component {
 public:
  void Update() override;
  static void Reflect(engine::TypeBuilder&) {}
};

}  // namespace velmora
