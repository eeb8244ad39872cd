/*
 * Holds the rules the reward screens share, kept apart from the UI: timer and premium labels,
 * stored moments, the daily offer, the order of calendar days and the state of a quest. The
 * functions work on their arguments alone, so the caller passes in the current time as Unix
 * seconds. StoreMoment and ReadMoment are a pair and must change together, and OfferDailyReward
 * reads the last claim through ReadMoment.
 */
#include "client/rewards/RewardRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace velmora::rewards {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;
constexpr std::uint64_t kLocalKind = 0x8000000000000000ull;
constexpr std::uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFull;

std::int64_t Positive(std::int64_t v) {
  return v < 0 ? 0 : v;
}

}  // namespace

std::string PremiumLabel(const Premium* premium) {
  // endDays is counted in minutes here: 1500 gives 1 day, 1 hour and 0 minutes.
  const std::int32_t minutes = premium ? premium->endDays : 0;
  if (minutes <= 0) return "BASE ACCOUNT";
  return fmt::format("PREMIUM ACCOUNT\n Days: {0} Hours: {1} Minutes: {2}", minutes / 1440,
                     (minutes % 1440) / 60, minutes % 60);
}

std::string ChestTimerText(std::int64_t secondsLeft) {
  // A time already past shows as zero instead of negative parts; 7325 seconds shows as "2 h : 2
  // m".
  const std::int64_t s = Positive(secondsLeft);
  return fmt::format("{0} h : {1} m", (s % 86400) / 3600, (s % 3600) / 60);
}

std::string VideoTimerText(std::int64_t secondsLeft) {
  const std::int64_t s = Positive(secondsLeft);
  return fmt::format("{0} m : {1} s", (s % 3600) / 60, s % 60);
}

std::string StoreMoment(std::int64_t unixSeconds) {
  const std::uint64_t ticks = std::uint64_t(unixSeconds * kTicksPerSecond + kUnixEpochTicks);
  // Setting the top bit makes the signed number negative, so the stored text starts with a minus
  // sign. ReadMoment masks that bit off again and gets the same second back.
  return std::to_string(std::int64_t((ticks & kTicksMask) | kLocalKind));
}

std::optional<std::int64_t> ReadMoment(const std::string& text) {
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The text must be one whole number: "12x", or a value too large for 64 bits, gives nullopt.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const std::int64_t ticks = std::int64_t(std::uint64_t(v) & kTicksMask);
  return (ticks - kUnixEpochTicks) / kTicksPerSecond;
}

bool OfferDailyReward(const std::string& isFirstSign, const std::string& lastClaim,
                      std::int64_t now) {
  if (isFirstSign.empty()) return false;
  if (lastClaim.empty()) return true;
  const auto last = ReadMoment(lastClaim);
  if (!last) return true;  // an unreadable moment must not hide the calendar for ever
  // Counts full 24-hour spans since the claim, not calendar dates: 86399 seconds gives 0 and no
  // offer, 86400 gives 1. A claim time in the future gives no offer either.
  return (now - *last) / 86400 > 0;
}

Calendar BuildCalendar(const std::vector<Ptr<PlayerGameEvent>>& events) {
  Calendar c;
  for (const auto& e : events)
    if (e && e->gameEvent) c.days.push_back(e);
  // The stable sort keeps events with the same day number in the order they were received.
  std::stable_sort(c.days.begin(), c.days.end(), [](const auto& a, const auto& b) {
    return a->gameEvent->conditionCount < b->gameEvent->conditionCount;
  });
  for (std::size_t i = 0; i < c.days.size(); ++i)
    if (!c.days[i]->finished) {
      c.current = int(i);
      break;
    }
  if (c.current < 0) c.days.clear();  // every day claimed: nothing to offer
  return c;
}

QuestState StateOf(const PlayerGameEvent& e) {
  const std::int32_t need = e.gameEvent ? e.gameEvent->conditionCount : 0;
  // finished outweighs the count: with 5 needed, a count of 3 is InProgress and 5 is Reached, but
  // 3 with finished set is Claimed.
  if (e.currentConditionCount < need && !e.finished) return QuestState::InProgress;
  return e.finished ? QuestState::Claimed : QuestState::Reached;
}

std::string DescribeQuest(const std::string& description, std::int32_t conditionCount) {
  std::string out = description;
  const std::string value = std::to_string(conditionCount);
  // "Win {0}" with 5 becomes "Win 5". The comma keeps both steps in the loop body, and the search
  // resumes after the inserted number.
  for (std::size_t at = out.find("{0}"); at != std::string::npos; at = out.find("{0}", at))
    out.replace(at, 3, value), at += value.size();
  return out;
}

}  // namespace velmora::rewards
