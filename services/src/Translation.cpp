/*
 * Translates keys with tables read from i18n/<code>.json in the content folder. Load fills the
 * shared map, and Translate loads the system language on first use if nobody called Load before.
 */
#include "services/Translation.h"

#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "services/SystemLanguage.h"

namespace services {
namespace {

namespace fs = std::filesystem;

struct State {
  // Set by Load even when no table could be read, so Translate does not go back to the disk for
  // every key.
  bool loaded = false;
  std::map<std::string, std::string> texts;
};
State& S() {
  static State s;
  return s;
}

// Language codes are two or three lower-case letters, so a code never leaves the folder.
bool PlainCode(const std::string& code) {
  if (code.size() < 2 || code.size() > 3) return false;
  for (char c : code)
    if (c < 'a' || c > 'z') return false;
  return true;
}

std::optional<std::map<std::string, std::string>> Read(const std::string& code) {
  if (!PlainCode(code)) return std::nullopt;
  const fs::path file = engine::ContentRoot() / "i18n" / (code + ".json");
  std::ifstream in(file);
  // A language without a table is normal and stays silent; only a table that is there but broken
  // is logged.
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  rapidjson::Document doc;
  doc.Parse(text.str().c_str());
  if (doc.HasParseError() || !doc.IsObject()) {
    engine::log::Error("The translation table {} cannot be read.", file.string());
    return std::nullopt;
  }
  std::map<std::string, std::string> texts;
  for (const auto& m : doc.GetObject())
    if (m.value.IsString()) texts[m.name.GetString()] = m.value.GetString();
  return texts;
}

}  // namespace

void Translation::Load(const std::string& languageCode) {
  S().loaded = true;
  S().texts.clear();
  // English goes in first and the chosen language over it: with a="Yes", b="No" and a German table
  // holding only a="Ja", b still reads "No".
  auto english = Read("en");
  if (english) S().texts = std::move(*english);
  if (languageCode == "en") return;
  if (auto own = Read(languageCode))
    for (auto& [key, text] : *own) S().texts[key] = std::move(text);
}

std::string Translation::Translate(const std::string& key) {
  if (!S().loaded) Load(SystemLanguageCode());
  auto it = S().texts.find(key);
  // An unknown key comes back as itself, so the caller still has something to show.
  return it == S().texts.end() ? key : it->second;
}

}  // namespace services
