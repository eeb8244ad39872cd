// Minimal console implementation; the file sinks and the redaction filter replace it.
#include "engine/log/Log.h"

#include <spdlog/spdlog.h>

#include "engine/log/CrashLog.h"

namespace engine::log {

void Init(const std::filesystem::path&) {}
void Shutdown() {}
// The message goes in as an argument, not as the format string, so braces in it are printed as
// they stand: "{x}" comes out as "{x}" instead of being parsed as a placeholder.
void Info(std::string_view m) { spdlog::info("{}", m); }
void Warning(std::string_view m) { spdlog::warn("{}", m); }
void Error(std::string_view m) { spdlog::error("{}", m); }
void RegisterSecret(std::string_view) {}
std::string Redact(std::string_view text) { return std::string(text); }

}  // namespace engine::log

namespace engine {
void CrashLog::SetCustomKey(std::string_view, std::string_view) {}
void CrashLog::Log(std::string_view line) { log::Info(line); }
// Only the what() text is kept, at error level as in the overload below; the exception's type is
// not recorded.
void CrashLog::RecordException(const std::exception& e) { log::Error(e.what()); }
void CrashLog::RecordException(std::string_view what) { log::Error(what); }
void CrashLog::SetUserId(std::string_view) {}
void Analytics::LogEvent(std::string_view, const Params&) {}
}  // namespace engine
