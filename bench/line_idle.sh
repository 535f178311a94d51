#!/usr/bin/env bash
# Measures glucolamp-line at rest: after its first poll, over one minute (two polls and four
# redraws), against the sample service on loopback; and, in the same run, the resident memory of
# a minimal GLib main-loop program (bench/GlibLoopBaseline.cpp) beside it, both in total and by
# mapped object (which library's pages are resident). Reports; asserts nothing.
# A library's resident pages vary by about 150 kB from run to run, for either program: the
# kernel maps a page fault's neighbours within an aligned 64 kB window, and where address-space
# randomisation places the library decides which of its pages share a window. Compare the
# median of a few runs.
# Usage: bench/line_idle.sh [build dir, default build/release] [seconds, default 60]
# Run it inside a private session: bash tools/session.sh bash bench/line_idle.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/idle_common.sh
source "$root/bench/idle_common.sh"
build=${1:-$root/build/release}
seconds=${2:-60}

start_signed_in_service "$work" "$build"

XDG_CONFIG_HOME=$work/config "$build/src/line/glucolamp-line" </dev/null >"$work/lines" 2>/dev/null &
app=$!
pids+=("$app")
"$build/bench/glucolamp-glib-baseline" >/dev/null &
baseline=$!
pids+=("$baseline")
for _ in $(seq 200); do (($(wc -l <"$work/lines") >= 2)) && break; sleep 0.1; done
sleep 1 # the first poll's curl has exited

read -r u0 s0 cu0 cs0 w0 < <(sample "$app")
lines0=$(wc -l <"$work/lines")
sleep "$seconds"
read -r u1 s1 cu1 cs1 w1 < <(sample "$app")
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
base=$(awk '/VmRSS/ {print $2}' "/proc/$baseline/status")
awk -v a="${rss% kB}" -v b="$base" 'BEGIN {printf "  against a minimal GLib main loop: %d kB, ratio %.2f\n", b, a / b}'
echo "  (\"of it own\": pages no other process maps now; a library's pages stay resident while any"
echo "  process uses them)"
resident_table "$app" "$baseline" glucolamp-line "GLib loop"
