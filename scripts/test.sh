#!/usr/bin/env bash
# Installs what is missing, builds a configuration with tests and runs the whole test suite.
# Usage: scripts/test.sh [PRESET]   (PRESET: dev (default) or asan; the release build has no tests)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}
case "$preset" in
  dev | asan) ;;
  *)
    echo "scripts/test.sh: the preset \"$preset\" has no tests; use dev or asan" \
      "(build the release preset with: cmake --preset release && cmake --build --preset release)" >&2
    exit 2
    ;;
esac
scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
