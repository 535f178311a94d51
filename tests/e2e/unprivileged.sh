#!/usr/bin/env bash
# Runs a command as an unprivileged user (nobody) when started as root, as it is otherwise: sway
# refuses to run as root. The command writes its artifacts to a folder of that user's, copied to
# $GLUCOLAMP_ARTIFACTS afterwards; its status is the command's.
set -euo pipefail
if [[ $(id -u) != 0 ]]; then
  exec "$@"
fi
# The programs and the scripts must be within that user's reach: a tree under a folder only root
# may enter (a checkout in /root) cannot be run this way, which is this machine's set-up and
# not a fault of the programs: the test is skipped.
for path in "$@" "${GLUCOLAMP_DESKTOP:-}" "${GLUCOLAMP_LINE:-}" "${GLUCOLAMP_SAMPLE_SERVICE:-}"; do
  [[ "$path" == /* && -e "$path" ]] || continue
  if ! setpriv --reuid=nobody --regid=nogroup --clear-groups -- test -r "$path"; then
    echo "unprivileged: skipped: nobody cannot reach $path" >&2
    exit 77
  fi
done
artifacts=${GLUCOLAMP_ARTIFACTS:-$PWD/artifacts}
work=$(mktemp -d /tmp/glucolamp-unprivileged.XXXXXX)
trap 'rm -rf "$work"' EXIT
chown nobody:nogroup "$work"
status=0
(cd "$work" && GLUCOLAMP_ARTIFACTS=$work setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@") || status=$?
mkdir -p "$artifacts"
cp -r "$work"/. "$artifacts"/
exit "$status"
