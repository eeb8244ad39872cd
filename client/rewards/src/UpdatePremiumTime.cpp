/*
 * Writes the hero's premium label into a Text whenever SetTime is called.
 */
#include "client/rewards/UpdatePremiumTime.h"

#include "UiBits.h"
#include "client/rewards/RewardRules.h"
#include "client/state/GameState.h"
#include "engine/core/Registry.h"

namespace velmora {

void UpdatePremiumTime::Reflect(engine::TypeBuilder& t) {
  t.Field("Text", &UpdatePremiumTime::Text);
  t.Method("SetTime", &UpdatePremiumTime::SetTime);
}

void UpdatePremiumTime::SetTime() {
  const auto& hero = state::MainController::character;
  // No hero and a hero without premium both reach PremiumLabel as null, so they share one label.
  rewards::SetText(Text,
                   rewards::PremiumLabel(hero && hero->premium ? hero->premium.get() : nullptr));
}

}  // namespace velmora
