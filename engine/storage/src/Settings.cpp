/*
 * Holds configuration values as text in one process-wide map behind a mutex. LoadFile reads them
 * from a JSON object and Assign from one KEY=VALUE text; both store through Set, so the last value
 * given for a key wins. Both return an empty string on success and a message for the user
 * otherwise.
 */
#include "engine/storage/Settings.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace engine {
namespace {

struct Values {
  std::mutex mutex;
  // std::less<> lets Get search with a string_view without building a string.
  std::map<std::string, std::string, std::less<>> map;
};

Values& V() {
  static Values values;
  return values;
}

std::string JsonText(const rapidjson::Value& v) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  v.Accept(w);
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

void Settings::Set(std::string_view key, std::string_view value) {
  std::lock_guard lock(V().mutex);
  V().map[std::string(key)] = std::string(value);
}

std::optional<std::string> Settings::Get(std::string_view key) {
  std::lock_guard lock(V().mutex);
  auto it = V().map.find(key);
  if (it == V().map.end()) return std::nullopt;
  // The copy is made while the lock is held, so a later Set or Clear cannot affect the caller's
  // text.
  return it->second;
}

std::string Settings::GetOr(std::string_view key, std::string_view fallback) {
  return Get(key).value_or(std::string(fallback));
}

void Settings::Clear() {
  std::lock_guard lock(V().mutex);
  V().map.clear();
}

std::string Settings::LoadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return fmt::format("cannot read the configuration file {}", file.string());
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  rapidjson::Document doc;
  doc.Parse(text.c_str(), text.size());
  if (doc.HasParseError()) {
    return fmt::format("{} is not valid JSON: {} at offset {}", file.string(),
                       rapidjson::GetParseError_En(doc.GetParseError()), doc.GetErrorOffset());
  }
  if (!doc.IsObject()) {
    return fmt::format("{} must hold a JSON object of configuration values", file.string());
  }
  // Values are collected first and stored only once the whole object has passed: {"a": 1, "b": []}
  // returns an error and leaves "a" unset.
  std::vector<std::pair<std::string, std::string>> taken;
  for (const auto& m : doc.GetObject()) {
    const std::string key(m.name.GetString(), m.name.GetStringLength());
    if (m.value.IsString()) {
      taken.emplace_back(key, std::string(m.value.GetString(), m.value.GetStringLength()));
    } else if (m.value.IsNumber() || m.value.IsBool()) {
      taken.emplace_back(key, JsonText(m.value));
    } else {
      return fmt::format("{}: the value of \"{}\" must be a text, a number or a boolean",
                         file.string(), key);
    }
  }
  for (const auto& [k, v] : taken) Set(k, v);
  return "";
}

std::string Settings::Assign(std::string_view assignment) {
  const auto eq = assignment.find('=');
  if (eq == std::string_view::npos || eq == 0) {
    // The text itself is not echoed: it may be a secret typed without its key.
    return "a --set value must be of the form KEY=VALUE with a non-empty KEY";
  }
  // Only the first '=' splits: "a=b=c" stores "b=c" under "a", and "a=" stores an empty text.
  Set(assignment.substr(0, eq), assignment.substr(eq + 1));
  return "";
}

}  // namespace engine
