#pragma once
// Crash-log and analytics sinks: JSON lines appended to crashlog.jsonl and analytics.jsonl under
// the data folder (opened by log::Init; before it, entries are dropped). Every text passes the
// same redaction filter as the log. Callable from any thread.
//
// crashlog.jsonl entries: {"time","type":"key","key","value"}, {"time","type":"log","message"},
// {"time","type":"user","id"} and {"time","type":"exception","what","keys":{...},"userId"}; an
// exception entry carries the custom keys and user id set so far, as a crash report does.
// analytics.jsonl entries: {"time","event","params":{...}}.
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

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

}  // namespace base
