/*
 * Routes rewarded videos to the installed provider or else to services::Advertising, and pays
 * through a callback when one is watched to the end. Interstitials go to services::Advertising
 * even with a provider installed.
 */
#include "client/core/AdvertisingService.h"

#include "client/state/GameState.h"
#include "engine/storage/PlayerPrefs.h"
#include "services/Advertising.h"

#include <map>

namespace velmora {

namespace {

// A function-local static is built on first use, so setters work even during static
// initialisation; the two accessors below do the same.
AdvertisingService::Provider& CurrentProvider() {
  static AdvertisingService::Provider provider;
  return provider;
}

std::function<void()>& Watched() {
  static std::function<void()> handler;
  return handler;
}

std::map<int, std::function<void()>>& Payouts() {
  static std::map<int, std::function<void()>> payouts;
  return payouts;
}

// The payout is looked up when the video ends, so one removed meanwhile leaves the payment to the
// watched handler.
void PayWatched(int rewardKey) {
  const auto own = Payouts().find(rewardKey);
  if (own != Payouts().end()) return own->second();
  if (Watched()) Watched()();
}

}  // namespace

void AdvertisingService::ShowRewardedVideo(int rewardKey) {
  engine::PlayerPrefs::SetInt("RewardKey", rewardKey);
  const auto done = [rewardKey] {
    PayWatched(rewardKey);
  };
  if (CurrentProvider()) {
    CurrentProvider()(rewardKey, done);
    return;
  }
  services::Advertising::Show(services::AdKind::Rewarded, [done](services::AdOutcome outcome) {
    if (outcome == services::AdOutcome::Completed) done();
  });
}

void AdvertisingService::ShowInterstitial() {
  if (!AdvertsAllowed(state::MainController::character.get())) return;
  services::Advertising::Show(services::AdKind::Interstitial);
}

void AdvertisingService::SetProvider(Provider provider) {
  CurrentProvider() = std::move(provider);
}

void AdvertisingService::SetWatchedHandler(std::function<void()> handler) {
  Watched() = std::move(handler);
}

void AdvertisingService::SetPayout(int rewardKey, std::function<void()> payout) {
  // An empty function is erased, not stored, because PayWatched would throw on calling it.
  if (payout)
    Payouts()[rewardKey] = std::move(payout);
  else
    Payouts().erase(rewardKey);
}

bool AdvertisingService::AdvertsAllowed(const VelmoraCharacter* hero) {
  if (hero == nullptr || hero->noAds) return false;
  // Premium needs both conditions: active with endDays 0 still allows adverts.
  return !(hero->premium && hero->premium->active && hero->premium->endDays > 0);
}

}  // namespace velmora
