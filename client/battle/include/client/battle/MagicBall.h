#pragma once
// MagicBall: a travelling battle effect. Each frame it flies at its target figure by `speed`
// units per second and is gone when it arrives. Main thread only.
#include "engine/core/Component.h"

namespace velmora {

class MagicBall : public engine::Component {
 public:
  float speed = 350;  // units per second
  engine::Ref<engine::GameObject> Target;

  void SetTarget(engine::GameObject* target);
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
