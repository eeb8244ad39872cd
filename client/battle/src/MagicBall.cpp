/*
 * Flies an object towards its target at constant speed and destroys it on arrival. The target's
 * position is read again each frame, so a moving one is followed, and without a target the object
 * stays still.
 */
#include "client/battle/MagicBall.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"

namespace velmora {

void MagicBall::SetTarget(engine::GameObject* target) {
  Target = target;
}

void MagicBall::Update() {
  engine::GameObject* target = Target.get();
  if (target == nullptr) return;
  const engine::Vector3 from = transform().position();
  const engine::Vector3 to = target->transform().position();
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  const float step = speed * engine::Time::deltaTime();
  // Landing when the rest fits in one step prevents overshooting, and also keeps a zero distance
  // out of the division below.
  if (distance <= step) {
    transform().SetPosition({to.x, to.y, from.z});
    engine::Object::Destroy(&gameObject());
    return;
  }
  transform().SetPosition({from.x + dx / distance * step, from.y + dy / distance * step, from.z});
}

void MagicBall::Reflect(engine::TypeBuilder& t) {
  t.Field("speed", &MagicBall::speed).Field("Target", &MagicBall::Target);
  t.Method("SetTarget", &MagicBall::SetTarget);
}

}  // namespace velmora
