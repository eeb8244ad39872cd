#pragma once
// The wire records moved to the protocol library shared with the realm: include
// "protocol/Enums.h" in new code.
#include "protocol/Enums.h"
