#pragma once
// The process's configuration values (serverURL, serverWS, cloudURL, certificatePin, ...): text
// by key, filled at start from a JSON file and from KEY=VALUE assignments on the command line,
// and read by the code that needs them. Later values replace earlier ones. Callable from any
// thread.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Settings {
 public:
  static void Set(std::string_view key, std::string_view value);
  static std::optional<std::string> Get(std::string_view key);
  static std::string GetOr(std::string_view key, std::string_view fallback);
  static void Clear();

  // Reads a JSON object whose members are configuration values: texts as they are, numbers and
  // booleans as their JSON text. Returns an error naming the file and the problem, or "" when
  // every value was taken; on an error nothing of the file is taken.
  static std::string LoadFile(const std::filesystem::path& file);
  // Takes "KEY=VALUE" (the value may be empty and may contain "="). Returns an error, or "".
  static std::string Assign(std::string_view assignment);
};

}  // namespace engine
