#!/usr/bin/env bash
# Makes the samples with known truth in samples/: draws the true textures
# (samples/truth/label.png with oiiotool, samples/truth/world.png with
# POV-Ray), then renders the scenes of samples/scenes/ with POV-Ray's
# orthographic camera:
#   can.png        a can with the label, filling the picture
#   can_photo.jpg  the same can on a plain backdrop with a margin, as a phone
#                  stores a portrait photo: pixels turned sideways and the
#                  EXIF orientation 6 saying how to turn them back
#   cup.png        a cone (top ratio 0.5) with the label
#   ball.png       a ball with the world map
#   strips.png     a montage of four strips of the can, each shot straight on
#                  while the can turns 45 degrees
# and, with its perspective camera (photo.pov), the photo-like samples in
# photos/, seen as a phone sees them (a 25 mm-equivalent lens, a few radii
# away, a little above or below the middle), stored as phone JPEGs with
# the lens in the EXIF (scripts/phone_jpeg.sh), 750 x 1000:
#   can.jpg        the can 7 radii away, 5 degrees above, on the backdrop
#   can_floor.jpg  the same lit by two lamps on a checkered floor, with a shadow
#   can_above.jpg  the can 6 radii away, 18 degrees above: looking down onto its top
#   cup.jpg        a cup narrower at the top (top ratio 0.6), 6 radii, 8 degrees above
#   mug.jpg        a cup wider at the top (top ratio 1.5), 8 radii, 4 degrees below
#   ball.jpg       the ball 6 radii from its centre, 5 degrees above
#   ball_print.jpg the ball printed with tiles (truth/tiles.png), 6 radii
#                  away at the height of its middle
#   turn_0.jpg, turn_120.jpg, turn_240.jpg   the can turned between shots
#                  (for --around), the camera rolled 1 degree
#   turn_180.jpg   the can turned half round: it shares nothing with turn_0.jpg
# The renders are committed, so nothing else needs POV-Ray. Needs povray,
# oiiotool (openimageio-tools) and a TrueType font (fonts-dejavu-core); the
# missing ones are installed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install_missing.sh
source scripts/phone_jpeg.sh
orbisfold_build_packages=(povray openimageio-tools fonts-dejavu-core)
install_missing_packages build

samples=$PWD/samples
scenes=$samples/scenes
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
mkdir -p "$samples/truth"

# The label: 1024 x 392, 360 degrees around, with degree marks every 10
# degrees (numbered every 30) so a bake shows where each part went.
args=(--create 1024x392 3
      --fill:color=0.96,0.92,0.80 0,0,1023,391
      --fill:color=0.70,0.10,0.12 0,0,1023,55
      --fill:color=0.10,0.25,0.55 0,336,1023,391
      --fill:color=0.95,0.75,0.20 0,56,1023,63
      --fill:color=0.95,0.75,0.20 0,328,1023,335)
for ((degrees = 0; degrees < 360; degrees += 10)); do
  x=$((degrees * 1024 / 360))
  if ((degrees % 30 == 0)); then
    args+=(--fill:color=0.1,0.1,0.1 "$x,64,$((x + 2)),110"
           --text:x=$((x + 5)):y=100:size=22:color=0.1,0.1,0.1:font=$font "$degrees")
  else
    args+=(--fill:color=0.3,0.3,0.3 "$x,64,$((x + 1)),84")
  fi
done
args+=(--text:x=60:y=230:size=96:color=0.70,0.10,0.12:font=$font "ORBIS"
       --text:x=330:y=300:size=54:color=0.10,0.25,0.55:font=$font "FOLD CO."
       --text:x=600:y=230:size=96:color=0.10,0.25,0.55:font=$font "ORBIS"
       --text:x=870:y=300:size=54:color=0.70,0.10,0.12:font=$font "TIN"
       --text:x=20:y=40:size=30:color=1,1,1:font=$font "SAMPLE LABEL  *  SAMPLE LABEL  *  SAMPLE LABEL  *  SAMPLE LABEL"
       --text:x=40:y=375:size=28:color=1,1,1:font=$font "0123456789  ABCDEFGHIJ  0123456789  KLMNOPQRST")
oiiotool --nosoftwareattrib "${args[@]}" -d uint8 --attrib png:compressionLevel 9 -o "$samples/truth/label.png"

render() {  # scene output width height [declarations...]
  local scene=$1 output=$2 width=$3 height=$4
  shift 4
  (cd "$work" && povray "+I$scenes/$scene" "+O$output" "+W$width" "+H$height" +A0.1 +R3 +FN -D -GA \
     "+L$scenes" "+L$samples/truth" "$@" > /dev/null 2>&1) || {
    echo "povray failed on $scene" >&2
    exit 1
  }
}
shrink() { oiiotool --nosoftwareattrib "$1" --attrib png:compressionLevel 9 -o "$2"; }

render world.pov world.png 1024 512
shrink "$work/world.png" "$samples/truth/world.png"
# Tiles of six colours, 16 round and 8 down, for the ball_print photo.
tiles=(--create 1024x512 3)
colours=(0.80,0.15,0.15 0.95,0.80,0.20 0.15,0.55,0.25 0.15,0.35,0.75 0.55,0.20,0.60 0.95,0.95,0.92)
for ((column = 0; column < 16; column++)); do
  for ((row = 0; row < 8; row++)); do
    tiles+=(--fill:color=${colours[(column + row) % 6]} "$((column * 64)),$((row * 64)),$((column * 64 + 63)),$((row * 64 + 63))")
  done
done
oiiotool --nosoftwareattrib "${tiles[@]}" -d uint8 --attrib png:compressionLevel 9 -o "$samples/truth/tiles.png"
render can.pov can.png 320 384
shrink "$work/can.png" "$samples/can.png"
render cup.pov cup.png 320 384
shrink "$work/cup.png" "$samples/cup.png"
render ball.pov ball.png 384 384
shrink "$work/ball.png" "$samples/ball.png"

# The strips: the middle 45 degrees of the can, turned so that strip k
# shows 90 + 45 k to 135 + 45 k degrees of the label.
strips=()
turns=(-67.5 -22.5 22.5 67.5)
for k in 0 1 2 3; do
  render strip.pov "strip$k.png" 122 384 "Declare=Turn=${turns[k]}"
  strips+=("$work/strip$k.png")
done
oiiotool --nosoftwareattrib "${strips[@]}" --mosaic 4x1 --attrib png:compressionLevel 9 -o "$samples/strips.png"

# The photo: a margin of 0.3 around the can (48 pixels), on the backdrop;
# stored turned 90 degrees anticlockwise with orientation 6 (turn
# clockwise to view). Upright, the can is the box 320x384+48+48.
render can.pov can_photo.png 416 480 Declare=Margin=0.3
oiiotool --nosoftwareattrib "$work/can_photo.png" --rotate270 --orientation 6 --attrib Orientation 6 \
  --attrib Compression jpeg:88 -o "$samples/can_photo.jpg"

# The photo-like samples: photo SCENE_DECLARATIONS... NAME
photo() {
  local declarations=("${@:1:$#-1}") name=${*: -1}
  render photo.pov "$name.png" 750 1000 "${declarations[@]}"
  phone_jpeg "$work/$name.png" "$samples/photos/$name.jpg" 25
}
mkdir -p "$samples/photos"
photo Declare=Distance=7 Declare=Elevation=5 can
photo Declare=Distance=7 Declare=Elevation=5 Declare=Lit=1 can_floor
photo Declare=Distance=6 Declare=Elevation=18 can_above
photo Declare=Shape=1 Declare=Top_Ratio=0.6 Declare=Distance=6 Declare=Elevation=8 cup
photo Declare=Shape=1 Declare=Top_Ratio=1.5 Declare=Distance=8 Declare=Elevation=-4 mug
photo Declare=Shape=2 Declare=Distance=6 Declare=Elevation=5 ball
render ball_print.pov ball_print.png 750 1000
phone_jpeg "$work/ball_print.png" "$samples/photos/ball_print.jpg" 25
for turn in 0 120 180 240; do
  photo Declare=Distance=7 Declare=Elevation=5 Declare=Roll=1 Declare=Turn=$turn turn_$turn
done

echo "wrote the samples in $samples and their true textures in $samples/truth"
