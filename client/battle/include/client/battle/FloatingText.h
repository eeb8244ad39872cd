#pragma once
// FloatingText: the battle screen's floating-text template (numbers, hints). It rises, fades out
// and removes itself after `lifetime` seconds. Main thread only.
#include "engine/core/Component.h"

namespace velmora {

class FloatingText : public engine::Component {
 public:
  float lifetime = 1.4f;
  float rise = 60;  // reference pixels over the lifetime

  void Start() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  float age_ = 0;
  float startY_ = 0;
};

}  // namespace velmora
