// The rewards screens' local rules: the premium label, the timer texts, the stored moments, when
// the daily calendar is offered, today's calendar day and a quest entry's claim state.
#include <gtest/gtest.h>

#include "client/core/AdvertisingService.h"
#include "client/rewards/RewardRules.h"

using namespace velmora;
using namespace velmora::rewards;

namespace {

TEST(RewardRules, PremiumLabel) {
  struct Case {
    std::optional<int> minutes;  // no premium record when absent
    std::string text;
  };
  // endDays counts minutes here: 1501 is one day (1440), one hour (60) and one minute, and 59
  // still shows its zero days and hours. Zero or a negative rest reads as the base account, the
  // same as having no record.
  const std::vector<Case> cases = {
      {1501, "PREMIUM ACCOUNT\n Days: 1 Hours: 1 Minutes: 1"},
      {0, "BASE ACCOUNT"},
      {-5, "BASE ACCOUNT"},
      {std::nullopt, "BASE ACCOUNT"},
      {59, "PREMIUM ACCOUNT\n Days: 0 Hours: 0 Minutes: 59"},
      {30 * 1440, "PREMIUM ACCOUNT\n Days: 30 Hours: 0 Minutes: 0"},
  };
  for (const Case& c : cases) {
    Premium p;
    if (c.minutes) p.endDays = *c.minutes;
    EXPECT_EQ(PremiumLabel(c.minutes ? &p : nullptr), c.text);
  }
}

TEST(RewardRules, TimerTexts) {
  EXPECT_EQ(VideoTimerText(30), "0 m : 30 s");
  EXPECT_EQ(VideoTimerText(9 * 60 + 5), "9 m : 5 s");
  // 86340 seconds are 23 hours and 59 minutes. In the next check 25 hours and 120 seconds lose 24
  // hours and leave 1 h : 2 m; a negative time is shown as zero.
  EXPECT_EQ(ChestTimerText(24 * 3600 - 60), "23 h : 59 m") << "whole days are never shown";
  EXPECT_EQ(ChestTimerText(25 * 3600 + 120), "1 h : 2 m");
  EXPECT_EQ(ChestTimerText(-10), "0 h : 0 m");
}

TEST(RewardRules, StoredMomentsRoundTripAndCarryTheLocalKind) {
  // Zero shows that the leading minus comes from the kind bit and not from the moment.
  // 4'102'444'800 does not fit a signed 32-bit number, so a narrower type on the way would break
  // the round trip.
  for (std::int64_t t : {0LL, 1'700'000'000LL, 4'102'444'800LL}) {
    const std::string text = StoreMoment(t);
    EXPECT_EQ(ReadMoment(text), t) << text;
    EXPECT_EQ(text.front(), '-') << "the kind bit is the sign bit";
  }
  EXPECT_FALSE(ReadMoment(""));
  EXPECT_FALSE(ReadMoment("soon"));
  // Leading digits are not enough: the trailing letter makes the whole text unreadable instead of
  // giving 12.
  EXPECT_FALSE(ReadMoment("12x"));
}

TEST(RewardRules, DailyRewardIsOfferedOnceADay) {
  const std::int64_t now = 1'700'000'000;
  struct Case {
    std::string firstSign, last;
    bool offered;
  };
  // The bound is inclusive: 86340 seconds since the last reward are a minute short, exactly 86400
  // are enough. A last moment that cannot be read does not block the offer.
  const std::vector<Case> cases = {
      {"", "", false},  // a new account is never offered
      {"false", "", true},
      {"false", StoreMoment(now - (23 * 3600 + 59 * 60)), false},
      {"false", StoreMoment(now - 24 * 3600), true},
      {"false", "garbage", true},
  };
  for (const Case& c : cases) EXPECT_EQ(OfferDailyReward(c.firstSign, c.last, now), c.offered);
}

// The day's number travels in conditionCount, the value the calendar sorts by; finished marks the
// day as claimed.
Ptr<PlayerGameEvent> Day(int number, bool finished) {
  auto e = std::make_shared<PlayerGameEvent>();
  e->id = 100 + number;
  e->finished = finished;
  e->gameEvent = std::make_shared<GameEvent>();
  e->gameEvent->conditionCount = number;
  return e;
}

TEST(RewardRules, CalendarSortsDaysAndMarksTheFirstUnclaimed) {
  // The null entry is dropped, so six entries give five days. current is a zero-based index into
  // the sorted days: 1 and 2 are claimed, so it is 2, which is day 3.
  const auto c = BuildCalendar(
      {Day(4, false), Day(2, true), Day(1, true), Day(3, false), nullptr, Day(5, false)});
  ASSERT_EQ(c.days.size(), 5u);
  EXPECT_EQ(c.days[0]->gameEvent->conditionCount, 1);
  EXPECT_EQ(c.current, 2);
  EXPECT_EQ(c.days[2]->gameEvent->conditionCount, 3);
  EXPECT_EQ(BuildCalendar({Day(1, true), Day(2, true)}).current, -1) << "all claimed: no panel";
  EXPECT_EQ(BuildCalendar({}).current, -1);
}

TEST(RewardRules, QuestClaimState) {
  struct Case {
    int progress, need;
    bool finished;
    QuestState state;
  };
  // finished outranks progress, so 1 of 3 can be Claimed. Without it the goal is a lower bound: 3
  // and 7 of 3 are both Reached.
  const std::vector<Case> cases = {{1, 3, false, QuestState::InProgress},
                                   {3, 3, false, QuestState::Reached},
                                   {7, 3, false, QuestState::Reached},
                                   {1, 3, true, QuestState::Claimed},
                                   {3, 3, true, QuestState::Claimed}};
  for (const Case& c : cases) {
    PlayerGameEvent e;
    e.currentConditionCount = c.progress;
    e.finished = c.finished;
    e.gameEvent = std::make_shared<GameEvent>();
    e.gameEvent->conditionCount = c.need;
    EXPECT_EQ(StateOf(e), c.state) << c.progress << "/" << c.need;
  }
  EXPECT_EQ(DescribeQuest("Win {0} battles.", 5), "Win 5 battles.");
  EXPECT_EQ(DescribeQuest("No placeholder.", 5), "No placeholder.");
}

TEST(RewardRules, NoAdvertsWhilePremiumIsActive) {
  struct Case {
    bool premium, active;
    int minutes;
    bool noAds, allowed;
  };
  // Premium stops adverts while its record is active and has minutes left; active with 0 minutes
  // lets them through. noAds stops them by itself, without a premium record.
  const std::vector<Case> cases = {{false, false, 0, false, true},
                                   {true, true, 90, false, false},
                                   {true, false, 0, false, true},
                                   {true, true, 0, false, true},
                                   {false, false, 0, true, false}};
  for (const Case& c : cases) {
    VelmoraCharacter hero;
    hero.noAds = c.noAds;
    if (c.premium) {
      hero.premium = std::make_shared<Premium>();
      hero.premium->active = c.active;
      hero.premium->endDays = c.minutes;
    }
    EXPECT_EQ(velmora::AdvertisingService::AdvertsAllowed(&hero), c.allowed)
        << c.premium << c.active << c.minutes << c.noAds;
  }
  EXPECT_FALSE(velmora::AdvertisingService::AdvertsAllowed(nullptr));
}

}  // namespace
