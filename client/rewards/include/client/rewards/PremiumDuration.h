#pragma once
// PremiumDuration: on a duration button of the premium window. Shows its `Chosen` mark while the
// window's PremiumController has chosen its `days`, so the player sees what Buy will buy. Main
// thread only.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace velmora {

class PremiumDuration : public engine::Component {
 public:
  int days = 0;
  engine::Ref<engine::GameObject> Chosen;

  void Update() override;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
