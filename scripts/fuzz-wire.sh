#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them for a bounded time each:
#   wire           the wire codec, seeded from the codec's test fixtures
#   realm          the realm's socket messages, POST bodies and token exchange, in process
#   cloud-answers  the client's readers of the cloud emulator's answers
# Findings land in build/fuzz/findings/TARGET.
# Usage: scripts/fuzz-wire.sh [SECONDS] [TARGET...]   (default 60 s, all targets; several workers)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || (( seconds == 0 )); then
  echo "fuzz-wire: SECONDS must be a positive whole number, got '$seconds'" >&2
  exit 2
fi
shift || true
targets=("$@")
(( ${#targets[@]} > 0 )) || targets=(wire realm cloud-answers)
if ! command -v clang++ >/dev/null; then
  echo "fuzz-wire: clang++ is not installed; run scripts/install-deps.sh first" >&2
  exit 1
fi

build=build/fuzz
workers=${FUZZ_WORKERS:-4}
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

# Seed files: byte 0 picks the realm's target (see fuzz/realm/RealmFuzz.cpp), then the text.
realm_seeds() {
  local dir=$1 i=0
  seed() { printf "\\$(printf '%03o' "$1")%s" "$2" >"$dir/seed-$((i++))"; }
  seed 0 '[{"x":5,"y":6,"z":0},{"x":5,"y":7,"z":0}]'
  seed 1 '{"id":1,"inventorycell":3,"equipped":false}'
  seed 2 '{"id":1}'
  seed 3 'The vendor is far too dear.'
  seed 4 '{"accountId":"fuzzer","title":"t","message":"m","rewards":[{"type":"GOLD","count":5},{"type":"ITEM","item":1001}]}'
  seed 5 '{"email":"a@velmora.test","password":"secret1"}'
  seed 6 '{"email":"a@velmora.test","password":"secret1"}'
  seed 7 '{"email":"a@velmora.test"}'
  seed 8 '{"code":"00","newPassword":"secret2"}'
  seed 9 '{"serverCode":"gs:ana"}'
  seed 10 '{"accessToken":"sn:ana"}'
  seed 11 '{"refreshToken":"00"}'
  seed 12 '{"refreshToken":"00"}'
  seed 13 '{"refreshToken":"00"}'
  seed 14 '[{"userId":"u","kind":"log","message":"a"}]'
  seed 15 '{"name":"rate_5","params":{"x":"1"}}'
  seed 16 '{"uid":"u"}'
  seed 17 '{"key":"AdsCount","value":"3"}'
  seed 18 '{"refreshToken":"00"}'
  seed 19 '{"uid":"fuzzer","from":"Velmora","data":"A chest awaits"}'
  seed 20 '{"x":5,"y":6,"z":0}'
  seed 21 '{"command":"PING","code":"SUCCESS","stat":"STRENGTH","id":null,"token":null}'
  seed 21 '{"command":"UPDATE","code":"UPDATE_STATS","stat":"STRENGTH","id":"fuzzer"}'
  seed 22 '{"command":"AUTH","code":"SUCCESS","id":"fuzzer","token":"00"}'
  seed 22 '{"command":"BATTLE_REGISTRATION","code":"ONE_TO_ONE","character":{"lvl":1}}'
  seed 23 'eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiJ4In0.c2ln'
  seed 24 '{"token":"00","after":0}'
}

cloud_seeds() {
  local dir=$1
  printf '%s' '{"url":"http://127.0.0.1:2/v1/storage/object?path=%2FItmes%2Fitems"}' >"$dir/url"
  printf '%s' '{"error":"invalid_credentials","message":"The e-mail address or the password is wrong."}' >"$dir/error"
  printf '%s' '{"uid":"u","email":"a@b.c","idToken":"x","refreshToken":"y","expiresIn":3600}' >"$dir/session"
}

status=0
for target in "${targets[@]}"; do
  case $target in
    wire) binary=wire-fuzz ;;
    realm) binary=realm-fuzz ;;
    cloud-answers) binary=cloud-answer-fuzz ;;
    *) echo "fuzz-wire: unknown target '$target' (wire, realm or cloud-answers)" >&2; exit 2 ;;
  esac
  seeds="$build/seeds/$target" corpus="$build/corpus/$target" findings="$build/findings/$target"
  rm -rf "$seeds"
  mkdir -p "$seeds" "$corpus" "$findings"
  case $target in
    wire) "$build/wire-seeds" "$seeds" tests/client/net/*.cpp ;;
    realm) realm_seeds "$seeds" ;;
    cloud-answers) cloud_seeds "$seeds" ;;
  esac

  # Findings of earlier runs that no longer fail are mended: they join the corpus as good inputs.
  for finding in "$findings"/crash-* "$findings"/timeout-* "$findings"/oom-*; do
    [ -e "$finding" ] || continue
    if "$build/$binary" "$finding" >/dev/null 2>&1; then mv "$finding" "$corpus/"; fi
  done

  # -fork keeps going after a finding so one run reports every distinct crash it meets.
  log="$build/fuzz-$target.log"
  (cd "$findings" && "../../$binary" -fork="$workers" -ignore_crashes=1 -max_total_time="$seconds" \
     -max_len=65536 -timeout=10 -rss_limit_mb=2048 "../../corpus/$target" "../../seeds/$target") \
     2>"$log" || status=$?
  echo "fuzz-wire: $target:"
  grep -E "^#[0-9]+: cov|^INFO: fuzzed for|Test unit written" "$log" | tail -n 3 || true
  found=$(find "$findings" -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  if (( found > 0 )); then
    echo "fuzz-wire: $found finding(s) in $findings (replay one with $build/$binary FILE); log: $log" >&2
    status=1
  else
    echo "fuzz-wire: $target: no findings in ${seconds}s; corpus of $(ls "$corpus" | wc -l) inputs"
  fi
done
exit $status
