#!/usr/bin/env bash
# Measures glucolamp-line at rest: after its first poll, over one minute (two polls and four
# redraws), against the sample service on loopback. Reports; asserts nothing.
# Usage: bench/line_idle.sh [build dir, default build/release] [seconds, default 60]
# Run it inside a private session: bash tools/session.sh bash bench/line_idle.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
seconds=${2:-60}
work=$(mktemp -d /tmp/glucolamp-idle.XXXXXX)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

"$build/tools/sample-service/glucolamp-sample-service" --http >"$work/service" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/service" ]] && break; sleep 0.1; done
url=$(sed -n 's/^listening //p' "$work/service")
token=$(curl -s -X POST -H 'Content-Type: application/json' \
  -d '{"email":"demo@glucolamp.org","password":"glucolamp","device":"bench"}' "$url/api/v1/auth/login" |
  /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["token"])')
/usr/bin/python3 - "$token" <<'PY'
import sys, gi
gi.require_version("Secret", "1")
from gi.repository import Secret
schema = Secret.Schema.new("org.glucolamp.Glucolamp", Secret.SchemaFlags.DONT_MATCH_NAME,
                           {"service": Secret.SchemaAttributeType.STRING, "account": Secret.SchemaAttributeType.STRING})
assert Secret.password_store_sync(schema, {"service": "org.glucolamp.Glucolamp", "account": "token"},
                                  Secret.COLLECTION_DEFAULT, "token", sys.argv[1], None)
PY
mkdir -p "$work/config/glucolamp"
printf '{"url": "%s"}\n' "$url" >"$work/config/glucolamp/settings.json"

XDG_CONFIG_HOME=$work/config "$build/src/line/glucolamp-line" </dev/null >"$work/lines" 2>/dev/null &
app=$!
pids+=("$app")
for _ in $(seq 200); do (($(wc -l <"$work/lines") >= 2)) && break; sleep 0.1; done
sleep 1 # the first poll's curl has exited

# utime stime cutime cstime (clock ticks), summed voluntary and involuntary switches of all threads
sample() {
  local stat switches=0
  stat=$(cut -d')' -f2 "/proc/$app/stat")
  for task in /proc/"$app"/task/*; do
    switches=$((switches + $(awk '/ctxt_switches/ {s += $2} END {print s}' "$task/status")))
  done
  echo "$stat" | awk -v s="$switches" '{print $12, $13, $14, $15, s}'
}
read -r u0 s0 cu0 cs0 w0 < <(sample)
lines0=$(wc -l <"$work/lines")
sleep "$seconds"
read -r u1 s1 cu1 cs1 w1 < <(sample)
lines1=$(wc -l <"$work/lines")
tick=$(getconf CLK_TCK)
rss=$(awk '/VmRSS/ {print $2, $3}' "/proc/$app/status")
threads=$(ls "/proc/$app/task" | wc -l)
echo "glucolamp-line at rest over ${seconds} s (after its first poll):"
echo "  resident memory:       $rss ($threads threads)"
awk -v u=$((u1 - u0)) -v s=$((s1 - s0)) -v t="$tick" 'BEGIN {printf "  CPU time, itself:      %.3f s (user %.3f, system %.3f)\n", (u+s)/t, u/t, s/t}'
awk -v c=$((cu1 - cu0 + cs1 - cs0)) -v t="$tick" 'BEGIN {printf "  CPU time, its curls:   %.3f s\n", c/t}'
echo "  wake-ups (context switches, all threads): $((w1 - w0))"
echo "  lines printed:         $((lines1 - lines0))"
