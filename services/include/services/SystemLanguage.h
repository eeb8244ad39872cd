#pragma once
// The device's system language, from the locale variables (LC_ALL, LC_MESSAGES, LANG).
#include <string>

namespace services {

// The language's English name ("English", "Russian", "Ukrainian" ...), or "Unknown".
std::string SystemLanguageName();
// The two-letter code ("en" ...); "en" when the locale names none.
std::string SystemLanguageCode();
// The English name for a locale text such as "uk_UA.UTF-8"; "Unknown" when not known.
std::string LanguageNameOfLocale(const std::string& locale);

}  // namespace services
