/*
 * Gives the time in whole seconds since the Unix epoch from the system clock, or from a
 * replacement function while one is set; setting an empty function brings the system clock back.
 */
#include "services/DeviceClock.h"

#include <chrono>

namespace services {
namespace {
std::function<std::int64_t()>& Clock() {
  static std::function<std::int64_t()> clock;
  return clock;
}
}  // namespace

std::int64_t DeviceClock::Now() {
  if (Clock()) return Clock()();
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void DeviceClock::Set(std::function<std::int64_t()> clock) {
  Clock() = std::move(clock);
}

}  // namespace services
