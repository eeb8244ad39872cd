#pragma once
// The device's wall clock in Unix seconds, for the timed local rules (reminders, throttling).
// Tests set a clock of their own instead of waiting. Main thread only.
#include <cstdint>
#include <functional>

namespace services {

class DeviceClock {
 public:
  static std::int64_t Now();
  // Replaces the clock; an empty function goes back to the system clock.
  static void Set(std::function<std::int64_t()> clock);
};

}  // namespace services
