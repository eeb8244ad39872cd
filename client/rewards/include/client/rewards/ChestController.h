#pragma once
// ChestController: the parent of the chests; each time it is shown it asks the realm for the
// chest events and hands each chest the event of its quality. `opened` fires when a chest's
// opening was paid by the realm (its quality and the rewards won), for sounds and effects.
#include "client/net/Records.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Signal.h"

namespace velmora {

class ChestController : public engine::Component {
 public:
  void OnEnable() override;
  void HandleResponse(const List<Ptr<PlayerGameEvent>>& events);
  engine::Signal<QualityType, const List<Ptr<Reward>>&> opened;
  static void Reflect(engine::TypeBuilder&) {}

 private:
  engine::Coroutine pending_;
};

}  // namespace velmora
