#!/usr/bin/env bash
# Measures the status item at rest in a StatusNotifierItem host: glucolamp against an earlier
# build of it (given as the second argument, e.g. one whose item is Qt's tray icon), both signed
# in to the sample service on loopback and hosted by the same XFCE panel, over one minute after
# the first poll. Reports resident memory and wake-ups (context switches); asserts nothing.
# Usage: bench/desktop/tray_idle.sh [build dir] [other glucolamp] [seconds, default 60]
# Run it inside a private session and an X server:
#   bash tools/session.sh xvfb-run -a -s "-screen 0 1280x800x24" bash bench/desktop/tray_idle.sh \
#     build/release /path/to/earlier/glucolamp
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=bench/idle_common.sh
source "$root/bench/idle_common.sh"
build=${1:-$root/build/release}
other=${2:?the earlier glucolamp to compare with}
seconds=${3:-60}

xfwm4 >/dev/null 2>&1 &
pids+=($!)
xfce4-panel >/dev/null 2>&1 &
pids+=($!)
gdbus wait --session --timeout 60 org.kde.StatusNotifierWatcher

start_signed_in_service "$work" "$build"
cp -r "$work/config" "$work/config-other"

XDG_CONFIG_HOME=$work/config "$build/src/desktop/glucolamp" </dev/null >/dev/null 2>&1 &
app=$!
pids+=("$app")
XDG_CONFIG_HOME=$work/config-other "$other" </dev/null >/dev/null 2>&1 &
earlier=$!
pids+=("$earlier")
for _ in $(seq 300); do (($(polls) >= 2)) && break; sleep 0.1; done
sleep 5 # both first polls are drawn and the panel has read both items

read -r u0 s0 _ _ w0 < <(sample "$app")
read -r eu0 es0 _ _ ew0 < <(sample "$earlier")
sleep "$seconds"
read -r u1 s1 _ _ w1 < <(sample "$app")
read -r eu1 es1 _ _ ew1 < <(sample "$earlier")
tick=$(getconf CLK_TCK)
rss() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
echo "In XFCE's panel, at rest over ${seconds} s after the first poll (RSS in kB):"
printf '  %-28s %10s %10s\n' "" new earlier
printf '  %-28s %10s %10s\n' "resident memory" "$(rss "$app")" "$(rss "$earlier")"
awk -v a=$((u1 - u0 + s1 - s0)) -v b=$((eu1 - eu0 + es1 - es0)) -v t="$tick" \
  'BEGIN {printf "  %-28s %10.3f %10.3f\n", "CPU time (s)", a/t, b/t}'
printf '  %-28s %10s %10s\n' "context switches" "$((w1 - w0))" "$((ew1 - ew0))"
echo "  items the panel hosts: $(gdbus call --session -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
  -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems)"
