#!/usr/bin/env bash
# Builds the wire codec fuzzer with clang's libFuzzer and runs it for a bounded time, starting from
# a seed corpus made from the codec's test fixtures. Findings land in build/fuzz/findings.
# Usage: scripts/fuzz-wire.sh [SECONDS]   (default 60; runs on several workers in parallel)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || (( seconds == 0 )); then
  echo "fuzz-wire: SECONDS must be a positive whole number, got '$seconds'" >&2
  exit 2
fi
if ! command -v clang++ >/dev/null; then
  echo "fuzz-wire: clang++ is not installed; run scripts/install-deps.sh first" >&2
  exit 1
fi

build=build/fuzz
workers=${FUZZ_WORKERS:-4}
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

seeds="$build/seeds" corpus="$build/corpus" findings="$build/findings"
rm -rf "$seeds"
mkdir -p "$corpus" "$findings"
"$build/wire-seeds" "$seeds" tests/client/net/*.cpp

# Findings of earlier runs that no longer fail are mended: they join the corpus as good inputs.
for finding in "$findings"/crash-* "$findings"/timeout-* "$findings"/oom-*; do
  [ -e "$finding" ] || continue
  if "$build/wire-fuzz" "$finding" >/dev/null 2>&1; then mv "$finding" "$corpus/"; fi
done

# -fork keeps going after a finding so one run reports every distinct crash it meets.
cd "$findings"
status=0
"../wire-fuzz" -fork="$workers" -ignore_crashes=1 -max_total_time="$seconds" -max_len=65536 \
  -timeout=10 -rss_limit_mb=2048 "../corpus" "../seeds" 2>"../fuzz.log" || status=$?
cd - >/dev/null
grep -E "^#[0-9]+: cov|^INFO: fuzzed for|^artifact_prefix|Test unit written" "$build/fuzz.log" | tail -n 5 || true
found=$(find "$findings" -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
if (( found > 0 )); then
  echo "fuzz-wire: $found finding(s) in $findings (replay one with $build/wire-fuzz FILE); log: $build/fuzz.log" >&2
  exit 1
fi
echo "fuzz-wire: no findings in ${seconds}s; corpus of $(ls "$corpus" | wc -l) inputs in $corpus"
exit $status
