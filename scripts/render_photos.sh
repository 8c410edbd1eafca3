#!/usr/bin/env bash
# Makes the photo-like samples in samples/photos/ with our own ray cast
# (scripts/render_photos.cpp): the label and world map of samples/truth/
# on a can, cups and a ball, seen as a phone sees them (a 25 mm-equivalent
# lens written to EXIF, a few radii away, a little above the middle),
# stored as JPEG:
#   can.jpg          a can 7 radii away, 5 degrees above, on a plain backdrop
#   can_floor.jpg    the same lit by two lamps on a checkered floor, with a shadow
#   cup.jpg          a cup narrower at the top (top ratio 0.6), 6 radii, 8 degrees above
#   mug.jpg          a cup wider at the top (top ratio 1.5), 8 radii, 4 degrees below
#   ball.jpg         a ball 6 radii from its centre, 5 degrees above
#   turn_0.jpg, turn_120.jpg, turn_240.jpg   the can turned between shots (--around)
#   turn_180.jpg     the can turned half round: it shares nothing with turn_0.jpg
# The renders are committed, so the tests and the demo need nothing of
# this. Builds the renderer first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install_missing.sh
install_missing_packages
cmake --preset default > /dev/null
cmake --build --preset default --parallel "$(build_jobs)" --target render_photos > /dev/null

render=build/render_photos
out=samples/photos
label=samples/truth/label.png
mkdir -p "$out"
"$render" --texture "$label" --out "$out/can.jpg" --distance 7 --elevation 5
"$render" --texture "$label" --out "$out/can_floor.jpg" --distance 7 --elevation 5 --scene floor
"$render" --texture "$label" --out "$out/cup.jpg" --shape cone --top-ratio 0.6 --distance 6 --elevation 8
"$render" --texture "$label" --out "$out/mug.jpg" --shape cone --top-ratio 1.5 --distance 8 --elevation -4
"$render" --texture samples/truth/world.png --out "$out/ball.jpg" --shape sphere --distance 6 --elevation 5
for turn in 0 120 180 240; do
  "$render" --texture "$label" --out "$out/turn_$turn.jpg" --distance 7 --elevation 5 --turn "$turn" --roll 1
done
echo "wrote the photo-like samples in $out"
