#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the game.
# Extra arguments go to the game, e.g. scripts/play.sh --headless --frames 600
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
# Only the game and what it needs at run time (its realm and generated content).
cmake --build --preset release --target velmora
exec build/release/client/app/velmora "$@"
