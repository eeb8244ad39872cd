#pragma once
// Drives a client's per-frame pump until a condition holds, for real I/O against a peer thread.
// The deadline only bounds a broken test; no rule is timed by it.
#include <chrono>
#include <thread>

namespace velmora_test {

template <class Pump, class Done>
bool PumpUntil(Pump&& pump, Done&& done,
               std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    pump();
    std::this_thread::yield();
  }
  return true;
}

}  // namespace velmora_test
