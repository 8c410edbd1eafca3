#!/usr/bin/env bash
# Draws the bundled sample picture samples/grid.png: an 8 x 8 grid of
# labelled cells (A1 to H8) in alternating colours, with the centre lines
# marked, so that a bake shows at a glance which part of the front view
# lands where on the texture. Needs oiiotool (Debian openimageio-tools) and
# a TrueType font (Debian fonts-dejavu-core).
set -euo pipefail
cd "$(dirname "$0")/.."

size=512
cells=8
cell=$((size / cells))
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
output=samples/grid.png

args=(--pattern "checker:width=$cell:height=$cell:color1=0.95,0.80,0.35:color2=0.20,0.45,0.75"
      "${size}x${size}" 3)
# Cell borders.
for ((i = 0; i <= cells; i++)); do
  p=$((i * cell))
  args+=(--box:color=0.1,0.1,0.1:fill=1 "$((p > 0 ? p - 1 : 0)),0,$((p < size ? p : size - 1)),$((size - 1))")
  args+=(--box:color=0.1,0.1,0.1:fill=1 "0,$((p > 0 ? p - 1 : 0)),$((size - 1)),$((p < size ? p : size - 1))")
done
# Centre lines: red vertical, green horizontal.
half=$((size / 2))
args+=(--box:color=0.9,0.1,0.1:fill=1 "$((half - 2)),0,$((half + 1)),$((size - 1))")
args+=(--box:color=0.1,0.7,0.2:fill=1 "0,$((half - 2)),$((size - 1)),$((half + 1))")
# Labels A1 .. H8.
letters=(A B C D E F G H)
for ((row = 0; row < cells; row++)); do
  for ((column = 0; column < cells; column++)); do
    x=$((column * cell + 14))
    y=$((row * cell + 42))
    args+=(--text:x=$x:y=$y:size=26:color=0.05,0.05,0.05:font="$font" "${letters[column]}$((row + 1))")
  done
done

oiiotool --nosoftwareattrib "${args[@]}" -d uint8 --attrib png:compressionLevel 9 -o "$output"
echo "wrote $output"
