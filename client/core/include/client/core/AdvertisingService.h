#pragma once
// The advertising service as the screens use it: show a rewarded video for a reward key (stored
// under "RewardKey" first), an interstitial, and the payout of a video watched to the end. Until a
// platform provider is installed the videos are the advertising service's local stand-in
// (services::Advertising), and a rewarded video pays only when played to its end. Main thread only.
#include <functional>

#include "protocol/Records.h"

namespace velmora {

class AdvertisingService {
 public:
  // Plays a rewarded video; `watched` runs when the player saw it to the end.
  using Provider = std::function<void(int rewardKey, std::function<void()> watched)>;

  static void ShowRewardedVideo(int rewardKey);
  // Shows nothing while the hero has premium time or the no-adverts option.
  static void ShowInterstitial();
  // Replaces the provider (tests, a platform network); an empty one restores the emulator.
  static void SetProvider(Provider provider);
  // Runs when a rewarded video was watched to the end and no payout of its own is set for its
  // reward key (the payout by "RewardKey").
  static void SetWatchedHandler(std::function<void()> handler);
  // The payout of one reward key while its screen is open; an empty one removes it, and the
  // watched handler pays that key again.
  static void SetPayout(int rewardKey, std::function<void()> payout);

  // Whether adverts may be shown to this hero: never while premium is active (or the hero has
  // bought the no-adverts option), and not before the hero is known.
  static bool AdvertsAllowed(const VelmoraCharacter* hero);
};

}  // namespace velmora
