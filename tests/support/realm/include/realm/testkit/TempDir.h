#pragma once
// The realm suites' name for the one temporary folder of the tests (tests/support/TempFolder.h).
#include "TempFolder.h"

namespace realm::testkit {
using TempDir = velmora_test::TempFolder;
}  // namespace realm::testkit
