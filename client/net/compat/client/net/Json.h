#pragma once
// The wire records moved to the protocol library shared with the realm: include
// "protocol/Json.h" in new code.
#include "protocol/Json.h"
