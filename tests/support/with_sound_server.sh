#!/usr/bin/env bash
# Runs a command beside a PulseAudio server of its own that plays into a null sink (nothing is
# heard; tests record the sink's monitor), in the session's XDG_RUNTIME_DIR, and stops the server
# afterwards. Run it inside a private session (tools/session.sh): clients find the server there.
# Usage: tests/support/with_sound_server.sh command [arguments...]
set -euo pipefail
: "${XDG_RUNTIME_DIR:?run inside tools/session.sh}"
log=$(mktemp /tmp/glucolamp-pulse.XXXXXX)
pulseaudio --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit -n \
  -L "module-null-sink sink_name=glucolamp_test" -L module-native-protocol-unix >"$log" 2>&1 &
server=$!
stop() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -f "$log"
}
trap stop EXIT
for _ in $(seq 200); do
  pactl info >/dev/null 2>&1 && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "with_sound_server: pulseaudio did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.05
done
pactl info >/dev/null
status=0
GLUCOLAMP_SOUND_SERVER=1 "$@" || status=$?
exit "$status"
