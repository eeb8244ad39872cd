#pragma once
// EffectPosition: places a battle effect against a figure by the body part it is drawn for:
// HEAD at (figure x, 1.1), CHEST at (figure x, -0.5), LEGS at (figure x, -1.1); NECK and BELT
// keep the template's Position. A missing figure is logged ("Parent effects: ") and the effect
// stays where it was made. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Vector.h"
#include "protocol/Enums.h"

namespace velmora {

class EffectPosition : public engine::Component {
 public:
  engine::Vector3 Position;
  velmora::PartOfBody PartOfBody = velmora::PartOfBody::CHEST;

  void SetPosition(engine::GameObject* figure);
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
