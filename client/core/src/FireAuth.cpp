#include "client/core/FireAuth.h"

namespace velmora {

std::optional<std::string> FireAuth::VelmoraToken;
std::optional<std::string> FireAuth::id;

}  // namespace velmora
