#!/usr/bin/env bash
# Builds Glucolamp and runs every test: a release build, then the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Installs missing packages when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/format.sh --check
for preset in release debug; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  bash tools/session.sh ctest --preset "$preset"
done
echo "== fuzz (a short run of each target)"
bash tools/fuzz.sh "${GLUCOLAMP_FUZZ_SECONDS:-45}"
