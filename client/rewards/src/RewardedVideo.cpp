/*
 * Pays crystals for watching a video, with a cooldown between videos. timeToReward, the Unix
 * second when the next video is due, is saved in PlayerPrefs, so the cooldown survives a restart.
 * Update counts the timer down, CheckVideo rechecks the button every two seconds, and the event
 * reply sets hasEvent_, without which the button is not offered. UpdateTime starts a new cooldown
 * and the video; when the advertising service reports a watched one, PayFinishedVideo hands it to
 * the instance, which requests the payout.
 */
#include "client/rewards/RewardedVideo.h"

#include "UiBits.h"
#include "client/net/APIManager.h"
#include "client/core/AdvertisingService.h"
#include "client/rewards/RewardRules.h"
#include "engine/core/Registry.h"
#include "engine/log/CrashLog.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "services/DeviceClock.h"

namespace velmora {

RewardedVideo* RewardedVideo::instance = nullptr;

void RewardedVideo::Reflect(engine::TypeBuilder& t) {
  t.Field("AdButton", &RewardedVideo::AdButton)
      .Field("Timer", &RewardedVideo::Timer)
      .Field("RewardName", &RewardedVideo::RewardName)
      .Field("RewardPeriod", &RewardedVideo::RewardPeriod);
  t.Method("UpdateTime", &RewardedVideo::UpdateTime);
}

void RewardedVideo::Start() {
  // The first object to start becomes the instance that receives payouts; later ones leave it in
  // place.
  if (instance == nullptr) instance = this;
  AdvertisingService::SetWatchedHandler(&RewardedVideo::PayFinishedVideo);
}

void RewardedVideo::OnDestroy() {
  // Only the object that holds the pointer clears it, so destroying another copy does not cut off
  // payouts.
  if (instance == this) instance = nullptr;
}

void RewardedVideo::OnEnable() {
  GetVideoEvent();
  engine::log::Info("CheckVideo");
  const auto stored = rewards::ReadMoment(engine::PlayerPrefs::GetString(RewardName));
  // With no readable time stored, the first wait begins now: a RewardPeriod of 5 puts the moment
  // 300 seconds ahead.
  if (!stored) {
    timeToReward = services::DeviceClock::Now() + std::int64_t(RewardPeriod) * 60;
    engine::PlayerPrefs::SetString(RewardName, rewards::StoreMoment(timeToReward));
  } else {
    timeToReward = *stored;
  }
  check_ = StartCoroutine(CheckVideo());
}

void RewardedVideo::GetVideoEvent() {
  APIManager* api = APIManager::Find();
  if (api == nullptr) return;
  engine::Ref<RewardedVideo> self(this);
  pending_ = StartCoroutine(api->GetEvent(
      [self](List<Ptr<PlayerGameEvent>> events) {
        if (RewardedVideo* me = self.get()) me->HandelVideoEvent(events);
      },
      GameEventKind::VIDEO));
}

void RewardedVideo::HandelVideoEvent(const List<Ptr<PlayerGameEvent>>& events) {
  hasEvent_ = events && !events->empty();
  // Shown only once the cooldown is over too, so it never sits on top of the timer.
  rewards::Show(AdButton, hasEvent_ && timeToReward - services::DeviceClock::Now() <= 0);
}

engine::Routine RewardedVideo::CheckVideo() {
  // The loop has no exit of its own; the wait at the end of each pass hands control back, and
  // without it the game would freeze.
  for (;;) {
    const std::int64_t span = timeToReward - services::DeviceClock::Now();
    if (span >= 60 || !hasEvent_) {
      rewards::Show(AdButton, false);
    } else {
      rewards::Show(AdButton, true);
      if (engine::ui::Text* t = Timer.get()) t->gameObject().SetActive(true);
    }
    engine::WaitForSeconds wait{2.0f};
    co_await wait;
  }
}

void RewardedVideo::Update() {
  const std::int64_t span = timeToReward - services::DeviceClock::Now();
  engine::ui::Text* timer = Timer.get();
  if (span > 0) {
    // The text is refreshed every frame, but the objects are switched only when the timer's state
    // has to change.
    if (timer && !timer->gameObject().activeSelf()) {
      timer->gameObject().SetActive(true);
      rewards::Show(AdButton, false);
    }
    rewards::SetText(Timer, rewards::VideoTimerText(span));
  } else if (timer && timer->gameObject().activeSelf()) {
    timer->gameObject().SetActive(false);
    rewards::Show(AdButton, hasEvent_);
  }
}

// The cooldown is saved before the video starts, so it counts from this call and not from the end
// of the video.
void RewardedVideo::UpdateTime() {
  timeToReward = services::DeviceClock::Now() + std::int64_t(RewardPeriod) * 60;
  engine::PlayerPrefs::SetString(RewardName, rewards::StoreMoment(timeToReward));
  engine::Analytics::LogEvent("VideoForCrystals");
  myreward = true;
  AdvertisingService::ShowRewardedVideo(1);
}

void RewardedVideo::PayFinishedVideo() {
  // Key 0 is the settings screen's payout; both pay the same 25 crystals, through this button
  // while the settings screen has none of its own.
  const int key = engine::PlayerPrefs::GetInt("RewardKey", -1);
  // A missing RewardKey reads as -1 and so pays nothing, and neither does a video that ends when
  // no instance is left.
  if ((key == 0 || key == 1) && instance != nullptr) instance->Rewarded();
}

void RewardedVideo::Rewarded() {
  // Reset before the lookup below, so the count returns to 0 even when no payout can be sent.
  engine::PlayerPrefs::SetInt("BattleCount", 0);
  APIManager* api = APIManager::Find();
  if (api == nullptr) return;
  auto reward = std::make_shared<Reward>();
  reward->rewardsType = RewardsType::CRYSTALS;
  reward->amount = 25;
  engine::Ref<RewardedVideo> self(this);
  // Kept in payout_, apart from pending_, so a payout and an event request can run side by side.
  payout_ = StartCoroutine(api->SendReward(
      [self](bool paid) {
        if (RewardedVideo* me = self.get()) me->RewardVideoResponseHandler(paid);
      },
      std::vector<Ptr<Reward>>{reward}));
}

void RewardedVideo::RewardVideoResponseHandler(bool paid) {
  if (paid) {
    engine::log::Error("pass");
    // UpdateTime sets myreward; it stays set when the payout fails.
    myreward = false;
  } else {
    engine::log::Error("Failed");
  }
}

}  // namespace velmora
