#!/usr/bin/env bash
# Runs a command in a private D-Bus session with an unlocked keyring and a fresh HOME, so that
# tests use the real Secret Service and notification bus without touching the user's own.
set -euo pipefail
if [[ "${GLUCOLAMP_IN_SESSION:-}" != 1 ]]; then
  exec dbus-run-session -- env GLUCOLAMP_IN_SESSION=1 bash "$0" "$@"
fi
home=$(mktemp -d /tmp/glucolamp-home.XXXXXX)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
eval "$(printf %s glucolamp-test | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
"$@"
status=$?
kill "${GNOME_KEYRING_PID:-}" 2>/dev/null || true
exit $status
