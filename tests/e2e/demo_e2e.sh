#!/usr/bin/env bash
# Runs `bash tools/demo.sh` without a display, as a newcomer would on a headless machine: it must
# print a live reading within two minutes, and Ctrl-C must stop everything it started and remove
# its temporary folder. The build it may run first has its own bound (ctest's timeout).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/glucolamp-demo-test.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Its own process group, so that "Ctrl-C" reaches the demo's whole group as a terminal's would,
# and with SIGINT's default action: a job started from a script inherits SIGINT ignored, which a
# shell can then not trap, while one started from a terminal does not.
env -u DISPLAY -u WAYLAND_DISPLAY -u GLUCOLAMP_IN_SESSION -u DBUS_SESSION_BUS_ADDRESS -u SUDO_USER \
  /usr/bin/python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.setsid()
os.execvp(sys.argv[1], sys.argv[1:])' bash "$root/tools/demo.sh" </dev/null >"$work/out" 2>"$work/err" &
demo=$!

fail() {
  echo "demo test: $*" >&2
  echo "--- demo's standard output" >&2; cat "$work/out" >&2
  echo "--- demo's standard error" >&2; tail -n 40 "$work/err" >&2
  kill -KILL -- -"$demo" 2>/dev/null || true
  exit 1
}

live() {
  /usr/bin/python3 - "$work/out" <<'PY'
import json, sys
for raw in open(sys.argv[1], encoding="utf-8"):
    line = json.loads(raw)  # anything but JSON lines on standard output fails here
    assert sorted(line) == ["class", "text", "tooltip"], raw
    if line["text"] != "—" and not line["tooltip"].startswith("Glucolamp: "):
        sys.exit(0)
sys.exit(1)
PY
}

# Building comes first and is bounded by ctest; the two minutes start with the service.
until grep -q '^demo: sample service' "$work/err" 2>/dev/null; do
  kill -0 "$demo" 2>/dev/null || fail "ended before starting the sample service"
  sleep 0.5
done
for ((i = 0; i < 1200; i++)); do
  if live; then break; fi
  kill -0 "$demo" 2>/dev/null || fail "ended before showing a reading"
  sleep 0.1
done
live || fail "no live reading within two minutes"

folder=$(sed -n 's/^demo: settings: \(\/tmp\/glucolamp-demo\.[^/]*\)\/.*/\1/p' "$work/err")
[[ -n "$folder" && -d "$folder" ]] || fail "no demo folder named"

kill -INT -- -"$demo"
for ((i = 0; i < 300; i++)); do
  kill -0 "$demo" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$demo" 2>/dev/null && fail "still running 30 s after Ctrl-C"
wait "$demo" || true
left=$(pgrep -g "$demo" || true)
[[ -z "$left" ]] || fail "left running after Ctrl-C: $(ps -o pid,cmd -p "${left//$'\n'/,}")"
strays=$(grep -lsz "^XDG_RUNTIME_DIR=$folder/run\$" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true)
[[ -z "$strays" ]] || fail "left running after Ctrl-C: $strays"
[[ ! -e "$folder" ]] || fail "$folder was not removed"
echo "demo test: a live reading, then a clean stop"
