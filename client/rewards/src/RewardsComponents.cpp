/*
 * Makes the component types of the rewards screens known to the engine's ComponentRegistry, with
 * one Register call per type and no state kept here. What a type exposes is described apart from
 * this, in its own Reflect, as UpdatePremiumTime does.
 */
#include "client/rewards/RewardsComponents.h"

#include "client/rewards/Chest.h"
#include "client/rewards/ChestController.h"
#include "client/rewards/ChestRewards.h"
#include "client/rewards/DailyQuest.h"
#include "client/rewards/DailyQuestManager.h"
#include "client/rewards/DailyQuestReward.h"
#include "client/rewards/DailyRewardsButton.h"
#include "client/rewards/DailyRewardsManager.h"
#include "client/rewards/KeepFocusInView.h"
#include "client/rewards/PremiumController.h"
#include "client/rewards/PremiumDuration.h"
#include "client/rewards/RewardedVideo.h"
#include "client/rewards/UpdatePremiumTime.h"
#include "engine/core/Registry.h"

namespace velmora {

// A new rewards component needs both its header above and its own call here, since the type is
// passed as a template argument and nothing collects the types by itself.
void RegisterRewardsComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<DailyQuestReward>();
  ComponentRegistry::Register<DailyQuest>();
  ComponentRegistry::Register<DailyQuestManager>();
  ComponentRegistry::Register<DailyRewardsButton>();
  ComponentRegistry::Register<DailyRewardsManager>();
  ComponentRegistry::Register<ChestRewards>();
  ComponentRegistry::Register<Chest>();
  ComponentRegistry::Register<ChestController>();
  ComponentRegistry::Register<PremiumController>();
  ComponentRegistry::Register<UpdatePremiumTime>();
  ComponentRegistry::Register<RewardedVideo>();
  ComponentRegistry::Register<KeepFocusInView>();
  ComponentRegistry::Register<PremiumDuration>();
}

}  // namespace velmora
