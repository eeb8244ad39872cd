#pragma once
// The wire records moved to the protocol library shared with the realm: include
// "protocol/Records.h" in new code.
#include "protocol/Records.h"
