#!/usr/bin/env bash
# Runs a command with a virtual X display of its own. The X server picks a free display number
# itself (-displayfd), so suites that run side by side never race for the same display, as
# `xvfb-run -a` can; it does not reset when its last client leaves (-noreset), so a test that
# opens a window right after the previous one closed never finds it gone.
# Usage: with-display.sh WIDTHxHEIGHTxDEPTH COMMAND [ARG...]
set -euo pipefail
screen=$1
shift
fifo=$(mktemp -u "${TMPDIR:-/tmp}/velmora-display-XXXXXX")
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$fifo"' EXIT
if ! read -r -t 20 number <"$fifo"; then
  echo "with-display: the virtual X server did not start" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
