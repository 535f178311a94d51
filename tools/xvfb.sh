#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb) and stops the server afterwards, as
# `xvfb-run -a` does, except that the server takes a free display number itself (-displayfd):
# xvfb-run picks one by looking for lock files first, so two started at the same moment can
# pick the same one, and one of them then cannot open its display.
# Usage: tools/xvfb.sh [-s "server arguments"] command [arguments...]
# The default server arguments are xvfb-run's: -screen 0 1280x1024x24.
set -euo pipefail
server_args="-screen 0 1280x1024x24"
if [[ ${1:-} == -s ]]; then
  server_args=$2
  shift 2
fi
folder=$(mktemp -d /tmp/glucolamp-xvfb.XXXXXX)
server=
stop() {
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$folder"
}
trap stop EXIT

# One cookie for whatever display the server takes: an entry of the wildcard family with no
# display number, in xauth's numeric form (family, address, number, name, data; each length
# first, in hex).
export XAUTHORITY=$folder/Xauthority
: >"$XAUTHORITY"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
name=MIT-MAGIC-COOKIE-1
printf 'ffff 0000  0000  %04x %s %04x %s\n' "${#name}" "$(printf %s "$name" | od -An -tx1 | tr -d ' \n')" \
  $((${#cookie} / 2)) "$cookie" | xauth -q -f "$XAUTHORITY" nmerge -

# shellcheck disable=SC2086 # the server arguments are words
Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp $server_args 3>"$folder/display" 2>"$folder/log" &
server=$!
for _ in $(seq 100); do
  [[ -s $folder/display ]] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
if [[ ! -s $folder/display ]]; then
  echo "xvfb: the X server did not start:" >&2
  cat "$folder/log" >&2
  exit 1
fi
export DISPLAY=:$(head -n1 "$folder/display")
status=0
"$@" || status=$?
exit "$status"
