#!/usr/bin/env bash
# Installs what is missing, builds the developer configuration and runs the whole test suite.
# Usage: scripts/test.sh [PRESET]   (PRESET: dev (default), asan, release)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}
scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
