#pragma once
// UpdatePremiumTime: the premium label. Each frame it shows the hero's remaining premium time as
// the realm reported it ("BASE ACCOUNT" without premium). Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace velmora {

class UpdatePremiumTime : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> Text;

  void Update() override { SetTime(); }
  void SetTime();
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
