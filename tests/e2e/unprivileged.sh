#!/usr/bin/env bash
# Runs a command as an unprivileged user (nobody) when started as root, as it is otherwise: sway
# refuses to run as root. The command writes its artifacts to a folder of that user's, copied to
# $GLUCOLAMP_ARTIFACTS afterwards; its status is the command's.
set -euo pipefail
if [[ $(id -u) != 0 ]]; then
  exec "$@"
fi
artifacts=${GLUCOLAMP_ARTIFACTS:-$PWD/artifacts}
work=$(mktemp -d /tmp/glucolamp-unprivileged.XXXXXX)
trap 'rm -rf "$work"' EXIT
chown nobody:nogroup "$work"
status=0
(cd "$work" && GLUCOLAMP_ARTIFACTS=$work setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@") || status=$?
mkdir -p "$artifacts"
cp -r "$work"/. "$artifacts"/
exit "$status"
