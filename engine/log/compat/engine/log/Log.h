#pragma once
// The log lives in base/ (base/Log.h); the engine and the game still name it engine::log.
#include "base/Log.h"

namespace engine {
namespace log = ::base::log;
}  // namespace engine
