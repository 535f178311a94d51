#!/usr/bin/env bash
# Renders the application's icon, data/icons/hicolor/scalable/apps/org.glucolamp.Glucolamp.svg,
# into the PNG sizes beside it in the same icon theme folder, which the install copies whole.
# Run it after changing the drawing and commit the PNGs with it; the build itself never needs
# the renderer. Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
icons=$(cd "$(dirname "$0")/../data/icons/hicolor" && pwd)
for size in 16 22 24 32 48 64 128 256 512; do
  folder=$icons/${size}x${size}/apps
  mkdir -p "$folder"
  rsvg-convert --width "$size" --height "$size" --output "$folder/org.glucolamp.Glucolamp.png" \
    "$icons/scalable/apps/org.glucolamp.Glucolamp.svg"
done
echo "rendered into $icons"
