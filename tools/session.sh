#!/usr/bin/env bash
# Runs a command in a private D-Bus session with an unlocked keyring and a fresh HOME, so that
# tests use the real Secret Service and notification bus without touching the user's own.
set -euo pipefail
if [[ "${GLUCOLAMP_IN_SESSION:-}" != 1 ]]; then
  home=$(mktemp -d /tmp/glucolamp-home.XXXXXX)
  # A service the bus activated (xfconfd, the accessibility bus) may still write its last files
  # there while the bus goes away; the folder goes once they have stopped, and the command's own
  # status stands either way.
  remove_home() {
    for _ in 1 2 3 4 5; do
      rm -rf "$home" 2>/dev/null && return 0
      sleep 0.2
    done
    echo "session: could not remove $home" >&2
  }
  trap remove_home EXIT
  mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/run"
  chmod 700 "$home/run"
  # The bus itself starts with the fresh HOME: a service it activates (a keyring, a notification
  # server) then never reads or writes the user's own files.
  status=0
  env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" GLUCOLAMP_IN_SESSION=1 \
    dbus-run-session --config-file="$(cd "$(dirname "$0")" && pwd)/session-bus/session.conf" -- bash "$0" "$@" || status=$?
  exit "$status"
fi
eval "$(printf %s glucolamp-test | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
# The daemon returns before it owns its bus name; a client that came first would make the bus
# start a second keyring, locked and without a default collection.
gdbus wait --session --timeout 20 org.freedesktop.secrets
# The keyring ends with the bus when the command has finished.
exec "$@"
