#pragma once
// Building request addresses whose query values come from outside (player names, ids): every key
// and value is percent-encoded, so "&" or "=" inside a value stays part of that one value.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Encoding.h"

namespace engine::net {

using QueryParams = std::vector<std::pair<std::string, std::string>>;

// RFC 3986 percent-encoding of the UTF-8 bytes; letters, digits and "-._~" are kept as they are.
using ::base::PercentEncode;

// base + "?" + k1=v1&k2=v2 ... in the given order, keys and values percent-encoded. With no
// parameters the base comes back unchanged; a base that already has a query gets "&" instead.
std::string WithQuery(std::string_view base, const QueryParams& params);

}  // namespace engine::net
