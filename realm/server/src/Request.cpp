/*
 * Looks up query parameters and headers by linear search, returning the first match or null; the
 * pointer refers into the request and must not outlive it. Query keys must match exactly, header
 * names in any letter case.
 */
#include "realm/server/Request.h"

#include <algorithm>
#include <cctype>

namespace realm {

namespace {
bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values, which a plain char above 127 can have.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

const std::string* Request::Query(std::string_view key) const {
  for (const auto& [k, v] : query) {
    if (k == key) return &v;
  }
  return nullptr;
}

const std::string* Request::Header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (SameLetters(k, name)) return &v;
  }
  return nullptr;
}

}  // namespace realm
