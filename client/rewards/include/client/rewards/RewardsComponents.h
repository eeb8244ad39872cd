#pragma once
// Registers the rewards screens' components (quests, daily calendar, chests, premium, video).
namespace velmora {
void RegisterRewardsComponents();
}  // namespace velmora
