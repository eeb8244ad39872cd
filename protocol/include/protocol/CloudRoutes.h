#pragma once
// The routes of the cloud services (sign-in, tokens, remote values, file store, crash log,
// analytics, push, and the realm's admin pages), one row each: a name, the method and the path
// under the cloud address. The service clients take their paths from here and the realm's cloud
// emulator registers its routes from here, so the two cannot drift apart.
#include <string_view>
#include <vector>

#include "protocol/Operations.h"

namespace velmora::protocol {

struct CloudRoute {
  std::string_view name;
  Method method;
  std::string_view path;
};

const std::vector<CloudRoute>& CloudRoutes();
// The row of that name; throws std::logic_error naming it when the table has none.
const CloudRoute& Cloud(std::string_view name);

}  // namespace velmora::protocol
