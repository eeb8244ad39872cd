#pragma once
// Engine log facade. Every line passes the redaction filter before it reaches any sink: a secret
// registered with RegisterSecret never appears in the console, the log file or the crash log,
// neither whole nor URL-encoded. Callable from any thread.
#include <filesystem>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace engine::log {

// Opens the file sinks under dataDir (velmora.log, crash-log and analytics JSON lines).
// Without Init, lines go to the console only.
void Init(const std::filesystem::path& dataDir);
void Shutdown();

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

// Tokens, passwords and server codes are registered as soon as they are known.
void RegisterSecret(std::string_view secret);
// The text with every registered secret replaced by "***".
std::string Redact(std::string_view text);

}  // namespace engine::log
