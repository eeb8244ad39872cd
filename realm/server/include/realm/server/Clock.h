#pragma once
// Wall clock of the realm. Follows the system clock until a test sets it; from then on it only
// moves when the test advances it. Safe to read from any thread.
#include <atomic>
#include <chrono>
#include <cstdint>

namespace realm {

class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  TimePoint now() const;
  std::int64_t NowSeconds() const;  // Unix time

  void Set(TimePoint t);
  void Advance(std::chrono::seconds d);

 private:
  std::atomic<bool> fixed_{false};
  std::atomic<std::int64_t> fixedMicros_{0};
};

}  // namespace realm
