#pragma once
// The translation table: texts by key from content/i18n/LANG.json (a flat JSON object), for the
// system language, falling back to English and then to the key itself. Read on first use from
// the content folder (engine::ContentRoot()). Main thread only.
#include <string>

namespace services {

class Translation {
 public:
  static std::string Translate(const std::string& key);
  // Reads the table for a language code ("en", "ru", ...) now.
  static void Load(const std::string& languageCode);
};

}  // namespace services
