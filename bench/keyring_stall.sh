#!/usr/bin/env bash
# The main thread's longest stall while the keyring daemon is stopped (SIGSTOP: every call to
# it waits, as when it is stuck behind a busy disk). The App runs on a GLib main loop with the
# real services, signed in against the sample service on loopback, from its start on, with the
# keyring stopped before it starts; the menu is rebuilt every second, the badge clicked every
# 3 s and a poll asked for every 10 s besides the App's own polls and redraws
# (bench/KeyringStall.cpp). For comparison, the same run with the keyring answering. Reports;
# asserts nothing. The goal is under 50 ms.
# Usage: bench/keyring_stall.sh [build dir, default build/release] [seconds, default 60]
# Run it inside a private session: bash tools/session.sh bash bench/keyring_stall.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
seconds=${2:-60}
work=$(mktemp -d /tmp/glucolamp-stall.XXXXXX)
pids=()
keyring=
trap '[[ -n $keyring ]] && kill -CONT "$keyring" 2>/dev/null; kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
# shellcheck source=bench/idle_common.sh
source "$root/bench/idle_common.sh"

start_signed_in_service "$work" "$build"
keyring=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.GetConnectionUnixProcessID org.freedesktop.secrets | sed 's/^(uint32 \([0-9]*\),)$/\1/')

echo "keyring answering, ${seconds} s:"
XDG_CONFIG_HOME=$work/config "$build/bench/glucolamp-keyring-stall" "$seconds" </dev/null | sed 's/^/  /'
kill -STOP "$keyring"
echo "keyring stopped (SIGSTOP) before the start, ${seconds} s:"
XDG_CONFIG_HOME=$work/config "$build/bench/glucolamp-keyring-stall" "$seconds" </dev/null | sed 's/^/  /'
kill -CONT "$keyring"
