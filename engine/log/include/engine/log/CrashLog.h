#pragma once
// Crash-log and analytics sinks: JSON lines appended under the data folder (see log::Init).
// Texts pass the same redaction filter as the log.
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct CrashLog {
  static void SetCustomKey(std::string_view key, std::string_view value);
  static void Log(std::string_view line);
  static void RecordException(const std::exception& e);
  static void RecordException(std::string_view what);
  static void SetUserId(std::string_view id);
};

struct Analytics {
  using Params = std::vector<std::pair<std::string, std::string>>;
  static void LogEvent(std::string_view name, const Params& params = {});
};

}  // namespace engine
