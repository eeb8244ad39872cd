/*
 * Finds the user's language from the environment. Locale picks the setting, Code cuts it down to
 * its language part, and the public functions look that up in kLanguages to give a name or a code.
 */
#include "services/SystemLanguage.h"

#include <cstdlib>
#include <string_view>
#include <utility>

namespace services {
namespace {

// Several codes may share a name, as nb and no do, so a name does not lead back to one code.
constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
    {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},    {"be", "Belarusian"},
    {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"zh", "Chinese"},   {"cs", "Czech"},
    {"da", "Danish"},        {"nl", "Dutch"},         {"en", "English"},   {"et", "Estonian"},
    {"fo", "Faroese"},       {"fi", "Finnish"},       {"fr", "French"},    {"de", "German"},
    {"el", "Greek"},         {"he", "Hebrew"},        {"hu", "Hungarian"}, {"is", "Icelandic"},
    {"id", "Indonesian"},    {"it", "Italian"},       {"ja", "Japanese"},  {"ko", "Korean"},
    {"lv", "Latvian"},       {"lt", "Lithuanian"},    {"nb", "Norwegian"}, {"no", "Norwegian"},
    {"pl", "Polish"},        {"pt", "Portuguese"},    {"ro", "Romanian"},  {"ru", "Russian"},
    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sk", "Slovak"},    {"sl", "Slovenian"},
    {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},      {"tr", "Turkish"},
    {"uk", "Ukrainian"},     {"vi", "Vietnamese"},    {"hi", "Hindi"},
};

std::string Locale() {
  // The usual POSIX order of precedence; a variable that is set but empty is passed over.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') return v;
  }
  return "";
}

std::string_view Code(std::string_view locale) {
  // "de_DE.UTF-8" gives "de". Without a separator, end is npos and the whole text is kept, so "C"
  // stays "C".
  const auto end = locale.find_first_of("_.@");
  return locale.substr(0, end);
}

}  // namespace

std::string LanguageNameOfLocale(const std::string& locale) {
  const std::string_view code = Code(locale);
  for (const auto& [c, name] : kLanguages)
    if (c == code) return std::string(name);
  return "Unknown";
}

std::string SystemLanguageName() {
  return LanguageNameOfLocale(Locale());
}

std::string SystemLanguageCode() {
  // Kept in a variable because code is only a view into it.
  const std::string locale = Locale();
  const std::string_view code = Code(locale);
  for (const auto& [c, name] : kLanguages)
    if (c == code) return std::string(c);
  // An unlisted or unset locale such as "C" falls back to English here, while the name lookup says
  // "Unknown".
  return "en";
}

}  // namespace services
