#pragma once
// The device's stored preferences: a typed key-value store (string, int, float) on SQLite.
//
// Keys are exact (case and every byte count). The type of a key matters: a key stored as a string
// reads as the default through GetInt or GetFloat, and so on. Each Set is durable when it returns
// (write-ahead log, full sync), so a process killed at any point keeps every value it had set and
// never leaves a damaged file.
//
// A static facade opened on the data folder at start (Open). Used before Open, it keeps values in
// memory for the process (tests rely on this). Callable from any thread; the game calls it from
// the main thread.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class PlayerPrefs {
 public:
  using Value = std::variant<std::string, int, float>;

  // Opens dataDir/prefs.sqlite3, creating it when missing. When the file cannot be opened (for
  // example it is not a database) the error is logged, the file is left untouched and this
  // session keeps its preferences in memory; returns false then.
  static bool Open(const std::filesystem::path& dataDir);
  static void Close();

  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  // The stored value with its type, or nothing for an absent key.
  static std::optional<Value> Get(std::string_view key);

  static void SetString(std::string_view key, std::string_view value);
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);

  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Every Set is already on disk; Save folds the write-ahead log back into the main file.
  static void Save();
};

}  // namespace engine
