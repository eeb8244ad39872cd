/*
 * Reads the system clock until Set stores a fixed time; Advance goes through Set, so it freezes
 * the clock too.
 */
#include "realm/server/Clock.h"

namespace realm {

using std::chrono::duration_cast;
using std::chrono::microseconds;

Clock::TimePoint Clock::now() const {
  if (!fixed_.load()) return std::chrono::system_clock::now();
  return TimePoint(duration_cast<TimePoint::duration>(microseconds(fixedMicros_.load())));
}

std::int64_t Clock::NowSeconds() const {
  return std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count();
}

void Clock::Set(TimePoint t) {
  // Stored before the flag is raised, so a reader that sees the flag does not get the initial 0.
  fixedMicros_.store(duration_cast<microseconds>(t.time_since_epoch()).count());
  fixed_.store(true);
}

void Clock::Advance(std::chrono::seconds d) {
  Set(now() + d);
}

}  // namespace realm
