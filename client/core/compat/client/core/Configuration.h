#pragma once
// Moved to the client's state layer: include "client/state/Configuration.h" in new code.
#include "client/state/Configuration.h"
