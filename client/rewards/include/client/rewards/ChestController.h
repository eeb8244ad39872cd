#pragma once
// ChestController: the parent of the chests; each time it is shown it asks the realm for the
// chest events and hands each chest the event of its quality.
#include "client/net/Records.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace velmora {

class ChestController : public engine::Component {
 public:
  void OnEnable() override;
  void HandleResponse(const List<Ptr<PlayerGameEvent>>& events);
  static void Reflect(engine::TypeBuilder&) {}

 private:
  engine::Coroutine pending_;
};

}  // namespace velmora
