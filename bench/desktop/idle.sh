#!/usr/bin/env bash
# Measures glucolamp (the desktop application) at rest, after its first poll, over one minute
# (two polls and four redraws), against the sample service on loopback, side by side with the
# minimal Qt tray application glucolamp-tray-baseline in the same X session. Reports; asserts
# nothing.
# Usage: bench/desktop/idle.sh [build dir, default build/release] [seconds, default 60]
# Run it inside a private session and an X server:
#   bash tools/session.sh xvfb-run -a -s "-screen 0 1024x600x24" bash bench/desktop/idle.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=bench/idle_common.sh
source "$root/bench/idle_common.sh"
build=${1:-$root/build/release}
seconds=${2:-60}

openbox >/dev/null 2>&1 &
pids+=($!)
trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
pids+=($!)

start_signed_in_service "$work" "$build"


"$build/bench/desktop/glucolamp-tray-baseline" >/dev/null 2>&1 &
baseline=$!
pids+=("$baseline")
XDG_CONFIG_HOME=$work/config "$build/src/desktop/glucolamp" </dev/null >/dev/null 2>&1 &
app=$!
pids+=("$app")
for _ in $(seq 200); do (($(polls) >= 1)) && break; sleep 0.1; done
sleep 2 # the first poll's curl has exited and its answer is drawn

# name and switches of each thread
threads() {
  for task in /proc/"$1"/task/*; do
    printf '%s %s %s\n' "${task##*/}" "$(tr ' ' '_' <"$task/comm")" "$(awk '/ctxt_switches/ {s += $2} END {print s}' "$task/status")"
  done
}
threads "$app" >"$work/threads0"
read -r u0 s0 cu0 cs0 w0 < <(sample "$app")
read -r bu0 bs0 _ _ bw0 < <(sample "$baseline")
polls0=$(polls)
sleep "$seconds"
read -r u1 s1 cu1 cs1 w1 < <(sample "$app")
threads "$app" >"$work/threads1"
read -r bu1 bs1 _ _ bw1 < <(sample "$baseline")
polls1=$(polls)
tick=$(getconf CLK_TCK)
rss() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
app_rss=$(rss "$app")
base_rss=$(rss "$baseline")

echo "At rest over ${seconds} s, after the first poll (RSS in kB):"
printf '  %-28s %10s %10s\n' "" glucolamp baseline
printf '  %-28s %10s %10s\n' "resident memory" "$app_rss" "$base_rss"
printf '  %-28s %10s %10s\n' "threads" "$(ls "/proc/$app/task" | wc -l)" "$(ls "/proc/$baseline/task" | wc -l)"
awk -v a=$((u1 - u0 + s1 - s0)) -v b=$((bu1 - bu0 + bs1 - bs0)) -v t="$tick" \
  'BEGIN {printf "  %-28s %10.3f %10.3f\n", "CPU time, itself (s)", a/t, b/t}'
awk -v c=$((cu1 - cu0 + cs1 - cs0)) -v t="$tick" 'BEGIN {printf "  %-28s %10.3f %10s\n", "CPU time, its curls (s)", c/t, "-"}'
printf '  %-28s %10s %10s\n' "context switches" "$((w1 - w0))" "$((bw1 - bw0))"
printf '  %-28s %10s %10s\n' "polls of the service" "$((polls1 - polls0))" "-"
awk -v a="$app_rss" -v b="$base_rss" 'BEGIN {printf "  memory ratio glucolamp / baseline: %.2f\n", a/b}'
echo "  glucolamp's context switches by thread:"
join "$work/threads0" "$work/threads1" | awk '{printf "    %-16s %6d\n", $2, $5 - $3}'

# The system calls of a second window of the same length, apart from the first because tracing
# itself adds context switches.
if command -v strace >/dev/null; then
  strace -c -f -p "$app" -o "$work/strace-app" 2>/dev/null &
  tracer_app=$!
  strace -c -f -p "$baseline" -o "$work/strace-baseline" 2>/dev/null &
  tracer_base=$!
  sleep "$seconds"
  kill -INT "$tracer_app" "$tracer_base"
  wait "$tracer_app" "$tracer_base" 2>/dev/null || true
  for who in app baseline; do
    echo "  system calls over a further ${seconds} s, $who (strace -c -f):"
    awk 'NR > 2 && !/^-/ && $NF != "total" {print "    " $0}' "$work/strace-$who" | head -8
    awk '$NF == "total" {print "    total calls: " $4; found = 1} END {if (!found) print "    none"}' "$work/strace-$who"
  done
fi
