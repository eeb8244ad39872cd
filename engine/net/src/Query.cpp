/*
 * Appends percent-encoded pairs to a URL: "/a" with x=1 and y=2 gives "/a?x=1&y=2", while "/a?b=3"
 * continues with '&'.
 */
#include "engine/net/Query.h"

namespace engine::net {

std::string WithQuery(std::string_view base, const QueryParams& params) {
  std::string out(base);
  char separator = out.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [key, value] : params) {
    out.push_back(separator);
    out += PercentEncode(key);
    out.push_back('=');
    out += PercentEncode(value);
    separator = '&';
  }
  return out;
}

}  // namespace engine::net
