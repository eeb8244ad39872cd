#pragma once
// Moved to the client's state layer: include "client/state/Preferences.h" in new code.
#include "client/state/Preferences.h"
