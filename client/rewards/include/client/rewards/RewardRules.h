#pragma once
// The rewards screens' local rules, free of the engine so they can be checked on their own: the
// texts of the premium label and the timers, when the daily calendar is offered, which calendar
// day is today's, how a quest entry shows its claim state, and the stored moments (the decimal
// text of a 64-bit date-time: 100 ns ticks since 0001-01-01 with the local kind in the top bits).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/net/Records.h"

namespace velmora::rewards {

// "BASE ACCOUNT" for endDays <= 0 (or no premium); otherwise
// "PREMIUM ACCOUNT\n Days: D Hours: H Minutes: M" from endDays minutes.
std::string PremiumLabel(const Premium* premium);

// A chest's free timer: "{h} h : {m} m" of the span (whole days not shown).
std::string ChestTimerText(std::int64_t secondsLeft);
// A video's cooldown: "{m} m : {s} s".
std::string VideoTimerText(std::int64_t secondsLeft);

// The stored form of a moment (Unix seconds, local time) and back; nothing for a text that is
// not such a number.
std::string StoreMoment(std::int64_t unixSeconds);
std::optional<std::int64_t> ReadMoment(const std::string& text);

// Whether the daily calendar is offered: not before the first naming ("isFirstSign" empty),
// and only when a whole day has passed since the stored last claim (or there is none).
bool OfferDailyReward(const std::string& isFirstSign, const std::string& lastClaim,
                      std::int64_t now);

// The calendar in day order and the index of today's day (the first unclaimed), or -1.
struct Calendar {
  std::vector<Ptr<PlayerGameEvent>> days;
  int current = -1;
};
Calendar BuildCalendar(const std::vector<Ptr<PlayerGameEvent>>& events);

// How a quest entry shows.
enum class QuestState { InProgress, Reached, Claimed };
QuestState StateOf(const PlayerGameEvent& e);

// The description with {0} replaced by the condition count; unchanged without a placeholder.
std::string DescribeQuest(const std::string& description, std::int32_t conditionCount);

}  // namespace velmora::rewards
