#pragma once
// Engine log facade. Every line passes the redaction filter before it reaches any sink: a secret
// registered with RegisterSecret never appears in the console, the log file, the in-memory ring
// of recent lines, the crash log or the analytics file, neither whole nor URL-encoded.
// Callable from any thread. Lines written straight through spdlog's default logger pass the same
// filter, since Init-time set-up makes this facade's logger the default one.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace base::log {

// Opens the file sinks under dataDir: velmora.log, crashlog.jsonl and analytics.jsonl (created
// when missing, appended to otherwise). Calling it again moves the sinks to the new folder.
// Without Init, lines go to the console (standard error) and the ring of recent lines only, and
// crash-log and analytics entries are dropped.
void Init(const std::filesystem::path& dataDir);
// Flushes and closes the file sinks; the console and the ring stay.
void Shutdown();
// Info lines reach the console and the log file in pieces: at every warning or error (which goes
// out at once, after the lines before it), once a second, at Shutdown, at exit and here. A text
// longer than 2 048 bytes is cut there, with its length; the ring of recent lines keeps it whole.
void Flush();

void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);

template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) {
  Info(std::string_view(fmt::format(f, std::forward<A>(a)...)));
}
template <class... A>
void Warning(fmt::format_string<A...> f, A&&... a) {
  Warning(std::string_view(fmt::format(f, std::forward<A>(a)...)));
}
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) {
  Error(std::string_view(fmt::format(f, std::forward<A>(a)...)));
}

// Tokens, passwords and server codes are registered once they are final (never a password half
// typed). Registering the same secret again is harmless; a text shorter than six characters is
// ignored, since masking a few letters would garble every line that holds them.
void RegisterSecret(std::string_view secret);
// The text with every registered secret (and its URL-encoded and JSON-escaped forms) replaced by
// "***". Overlapping secrets are covered by one "***".
std::string Redact(std::string_view text);

// One line of the ring of recent lines (already redacted). seq counts from 1 for the process.
struct Line {
  std::uint64_t seq = 0;
  std::string level;  // "info", "warning" or "error"
  std::string text;
};
// The recent lines with seq > since, oldest first. The ring keeps the last kRecentLines lines.
inline constexpr std::size_t kRecentLines = 1000;
std::vector<Line> RecentLines(std::uint64_t since = 0);

}  // namespace base::log
