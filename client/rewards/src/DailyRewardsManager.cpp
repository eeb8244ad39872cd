/*
 * Decides at start whether to offer the daily reward and builds the calendar of day buttons. Start
 * asks OfferDailyReward about the saved claim time, while ShowCalendar skips that check. Both
 * fetch the DAILY events and end in Build, which orders them with BuildCalendar and makes one
 * DailyRewardsButton per day.
 */
#include "client/rewards/DailyRewardsManager.h"

#include "UiBits.h"
#include "client/net/APIManager.h"
#include "client/rewards/DailyRewardsButton.h"
#include "client/rewards/RewardRules.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "services/DeviceClock.h"

namespace velmora {

void DailyRewardsManager::Reflect(engine::TypeBuilder& t) {
  t.Field("DailyRevardPanel", &DailyRewardsManager::DailyRevardPanel)
      .Field("RewardsContent", &DailyRewardsManager::RewardsContent)
      .Field("ItemInfoWindows", &DailyRewardsManager::ItemInfoWindows)
      .Field("DayTemplate", &DailyRewardsManager::DayTemplate);
  t.Method("ShowCalendar", &DailyRewardsManager::ShowCalendar);
}

void DailyRewardsManager::Start() {
  const std::string last = engine::PlayerPrefs::GetString("LastDailyRewardTime");
  const std::int64_t now = services::DeviceClock::Now();
  if (const auto at = rewards::ReadMoment(last)) {
    // A span of 90061 seconds is logged as 1 d 1 h 1 m.
    const std::int64_t span = now - *at;
    engine::log::Info("Since the last daily reward: {} d {} h {} m", span / 86400,
                      (span % 86400) / 3600, (span % 3600) / 60);
  }
  // An empty isFirstSign rules out the offer whatever the time of the last claim.
  if (!rewards::OfferDailyReward(engine::PlayerPrefs::GetString("isFirstSign"), last, now)) return;
  APIManager* api = APIManager::Find();
  if (api == nullptr) return;
  engine::Ref<DailyRewardsManager> self(this);
  pending_ = StartCoroutine(api->GetEvent(
      [self](List<Ptr<PlayerGameEvent>> events) {
        if (DailyRewardsManager* me = self.get()) me->HandelDailyRevardEvent(events);
      },
      GameEventKind::DAILY));
}

void DailyRewardsManager::ShowCalendar() {
  APIManager* api = APIManager::Find();
  // While a request from Start or an earlier call is still running, this call does nothing, so two
  // replies cannot both build the calendar.
  if (api == nullptr || !pending_.isDone()) return;
  engine::Ref<DailyRewardsManager> self(this);
  pending_ = StartCoroutine(api->GetEvent(
      [self](List<Ptr<PlayerGameEvent>> events) {
        if (DailyRewardsManager* me = self.get()) me->Build(events, true);
      },
      GameEventKind::DAILY));
}

void DailyRewardsManager::HandelDailyRevardEvent(const List<Ptr<PlayerGameEvent>>& events) {
  Build(events, false);
}

void DailyRewardsManager::Build(const List<Ptr<PlayerGameEvent>>& events, bool always) {
  if (!events) return;
  const rewards::Calendar calendar = rewards::BuildCalendar(*events);
  // BuildCalendar returns no days once each of them is finished, and the panel then stays closed.
  if (calendar.days.empty() || (calendar.current < 0 && !always)) return;
  rewards::Show(DailyRevardPanel, true);
  const DailyRewardsButton* tpl = DayTemplate.get();
  engine::GameObject* content = RewardsContent.get();
  if (tpl == nullptr || content == nullptr) return;
  // Without this, a second opening would add another set of days after the first.
  rewards::DestroyChildren(content);
  for (std::size_t i = 0; i < calendar.days.size(); ++i) {
    DailyRewardsButton& day = engine::Instantiate(*tpl, &content->transform());
    // Named by day number so each day can be found (the driver, keyboard navigation).
    day.gameObject().SetName("Day" + std::to_string(calendar.days[i]->gameEvent->conditionCount));
    day.gameObject().SetActive(true);
    engine::Vector3 p = day.transform().localPosition();
    day.transform().SetLocalPosition({p.x, p.y, 0});
    // current is an index into the sorted days, not a day number: with days 1 and 2 finished and
    // day 3 open, it is 2.
    day.SetupRewardButton(calendar.days[i], int(i) == calendar.current);
  }
}

}  // namespace velmora
