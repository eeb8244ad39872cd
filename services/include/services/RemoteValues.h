#pragma once
// Client of the cloud's remote values: defaults, a fetch with a cache lifetime, activation of the
// fetched values, the last fetch's status, and reading a key as text or as a 64-bit integer.
//
// Last fetch status: Pending while a fetch is on its way; Success after a readable answer;
// Failure otherwise, with the reason Throttled (the service answered 429: no fetch before the
// throttle end, a minute later), Error (no answer, or a server failure) or Invalid (an answer
// that is not the service's remote values). Before the first fetch the status is Failure with
// reason Invalid. Fetched values take effect only when activated. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "services/Task.h"

namespace services {

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };

struct ConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::Failure;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
  std::int64_t throttledEndTime = 0;  // device clock, Unix seconds
  std::int64_t fetchTime = 0;         // of the last successful fetch, Unix seconds
};

class RemoteValues {
 public:
  static void SetDefaults(std::map<std::string, std::string> defaults);
  // A cacheSeconds of 0 always asks the service; otherwise values fetched less than that long
  // ago are kept without asking.
  static void Fetch(double cacheSeconds, std::function<void(const Task<bool>&)> done);
  // Makes the fetched values the active ones; false when nothing new was fetched.
  static bool Activate();
  static const ConfigInfo& Info();
  // The active value, else the default, else "" / 0 (also for a text that is not a number).
  static std::string GetString(const std::string& key);
  static std::int64_t GetLong(const std::string& key);

  // Forgets fetched values and statuses (a new start).
  static void Reset();
};

// "2026-12-23 01:50:00 UTC" for a Unix time.
std::string FormatUtc(std::int64_t unixSeconds);

}  // namespace services
