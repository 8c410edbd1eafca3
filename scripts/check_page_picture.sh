#!/usr/bin/env bash
# Makes the README's picture of the 3D check page: bakes the sample can
# with --model --view and photographs the page from three quarters in
# headless Chromium. Run after a build (scripts/demo.sh or scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/orbisfold bake samples/can.png -o "$work/can_label.png" --scale 1.571 --resample bicubic \
  --model "$work/can.glb" --view "$work/can.html" -q
mkdir -p docs/pictures
NODE_PATH=build/viewer/node_modules node viewer/screenshot.cjs "$work/can.html" \
  docs/pictures/check_page.png angle 720x480
echo "docs/pictures/check_page.png"
