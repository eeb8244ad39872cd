/*
 * Shows adverts and reports a rewarded video watched to its end to one registered handler. A
 * provider, when set, replaces the platform advertising service for rewarded videos; interstitials
 * do not go through it.
 */
#include "client/rewards/AdvertisingService.h"

#include "client/rewards/RewardRules.h"
#include "client/state/GameState.h"
#include "engine/storage/PlayerPrefs.h"
#include "services/Advertising.h"

namespace velmora {

namespace {

AdvertisingService::Provider& CurrentProvider() {
  static AdvertisingService::Provider provider;
  return provider;
}

std::function<void()>& Watched() {
  static std::function<void()> handler;
  return handler;
}

}  // namespace

void AdvertisingService::ShowRewardedVideo(int rewardKey) {
  // Stored before the video starts, because the watched handler takes no arguments and the payout
  // looks the key up later.
  engine::PlayerPrefs::SetInt("RewardKey", rewardKey);
  const auto done = [] {
    // The handler is looked up when the video ends, so one set during playback is the one called.
    if (Watched()) Watched()();
  };
  if (CurrentProvider()) {
    CurrentProvider()(rewardKey, done);
    return;
  }
  services::Advertising::Show(services::AdKind::Rewarded, [done](services::AdOutcome outcome) {
    // A video that ends with another outcome reports nothing.
    if (outcome == services::AdOutcome::Completed) done();
  });
}

void AdvertisingService::ShowInterstitial() {
  if (!rewards::AdvertsAllowed(state::MainController::character.get())) return;
  services::Advertising::Show(services::AdKind::Interstitial);
}

void AdvertisingService::SetProvider(Provider provider) {
  CurrentProvider() = std::move(provider);
}

void AdvertisingService::SetWatchedHandler(std::function<void()> handler) {
  Watched() = std::move(handler);
}

}  // namespace velmora
