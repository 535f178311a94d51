#!/usr/bin/env bash
# Makes the README's picture, docs/badge-and-menu.png, from the real application: glucolamp on
# an X server of its own (Xvfb, openbox, trayer as the tray, xcompmgr), signed in to the sample
# service's demo account on loopback, showing the simulated day as it stands now; a click on the
# badge opens the menu with the chart. The picture is the part of the screen with the tray icon,
# the badge and the menu. Usage: tools/screenshot.sh [output.png]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=$(realpath -m "${1:-docs/badge-and-menu.png}")
bash tools/install-deps.sh --tests >&2
if [[ ! -f build/release/build.ninja ]]; then cmake --preset release >/dev/null; fi
cmake --build --preset release --target glucolamp glucolamp-sample-service >&2
env -u GLUCOLAMP_IN_SESSION -u DISPLAY -u WAYLAND_DISPLAY bash tools/session.sh \
  bash tools/xvfb.sh -s "-screen 0 1024x600x24" /usr/bin/python3 tools/screenshot.py \
  build/release/src/desktop/glucolamp build/release/tools/sample-service/glucolamp-sample-service "$out"
