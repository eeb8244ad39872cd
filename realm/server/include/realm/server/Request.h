#pragma once
// An HTTP request as handlers see it: already parsed, query values percent-decoded.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace realm {

struct Request {
  using Fields = std::vector<std::pair<std::string, std::string>>;

  std::string method;  // "GET", "POST", ...
  std::string path;    // without the query string, percent-decoded
  Fields query;        // in the order they appear; keys and values percent-decoded
  Fields headers;      // names as sent; look them up with Header (case-insensitive)
  std::string body;
  std::string remoteAddress;

  // The first value of the key, or null when the key is absent.
  const std::string* Query(std::string_view key) const;
  // The first header of that name (any letter case), or null.
  const std::string* Header(std::string_view name) const;
};

}  // namespace realm
