/*
 * Each frame, shows the Chosen mark if this option's days equal the Days of the PremiumController
 * above it.
 */
#include "client/rewards/PremiumDuration.h"

#include "client/rewards/PremiumController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace velmora {

void PremiumDuration::Reflect(engine::TypeBuilder& t) {
  t.Field("days", &PremiumDuration::days).Field("Chosen", &PremiumDuration::Chosen);
}

void PremiumDuration::Update() {
  engine::GameObject* mark = Chosen.get();
  if (mark == nullptr) return;
  const auto* window = gameObject().GetComponentInAncestors<PremiumController>();
  // Days goes back to 0 after a purchase request, so the test for days > 0 keeps an option left at
  // 0 from being marked.
  const bool chosen = window != nullptr && days > 0 && window->Days == days;
  if (mark->activeSelf() != chosen) mark->SetActive(chosen);
}

}  // namespace velmora
