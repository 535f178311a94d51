#!/usr/bin/env bash
# Builds Glucolamp and runs every test: a release build, then the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the Debian package (a packager's plain
# build, installed and removed again), then a short run of each fuzz target.
# Installs missing packages first (as root, or through sudo for another user).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --tests
bash tools/format.sh --check
log=$(mktemp /tmp/glucolamp-test.XXXXXX)
trap 'rm -f "$log"' EXIT
for preset in release debug; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  bash tools/session.sh ctest --preset "$preset" | tee -a "$log"
done
echo "== package (a packager's plain Release build, the .deb, installed with apt-get and removed)"
bash tools/package-check.sh
echo "== fuzz (a short run of each target)"
bash tools/fuzz.sh "${GLUCOLAMP_FUZZ_SECONDS:-45}"
# ctest's summaries of both passes, as one closing line.
awk '/tests passed, [0-9]+ tests failed out of/ { failed += $4; total += $NF }
     END { printf "all passes: %d passed, %d failed\n", total - failed, failed }' "$log"
