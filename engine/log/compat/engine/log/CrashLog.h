#pragma once
// The crash log lives in base/ (base/CrashLog.h); the engine and the game still name it
// engine::CrashLog.
#include "base/CrashLog.h"
#include "engine/log/Log.h"

namespace engine {
using ::base::Analytics;
using ::base::CrashLog;
}  // namespace engine
