#!/usr/bin/env bash
# Measures the photo mode on renders the tests never see, and prints one
# table. In a temporary folder it draws three true textures unlike the
# samples' label (a second label, a photo-like texture, stripes with
# text), renders with POV-Ray (samples/scenes/photo.pov) cans, cups
# narrower and wider at the top and balls at 5 to 10 radii, 15 degrees
# below to 15 above their middle, some with a little roll, on a plain
# backdrop or lit by two lamps on a checkered floor, stored as phone JPEGs
# (a 25 or 26 mm-equivalent lens in the EXIF); and the same objects in the
# orthographic front view the module expects, at the same resolution.
# Each photo is baked with --photo (three of a can turned about 120
# degrees with --photo --around; the lamp-lit three with --even-light too),
# each front view with the plain command,
# all with --resample bicubic, and all are scored against the truth by
# build/texture_psnr. The bounds compare with the front view as POV-Ray
# writes it (PNG). The table also scores that front view stored as the
# photos are (JPEG of the same quality) with the photo's gap to it, and
# the photo mode on the photo as POV-Ray writes it (PNG, its lens given
# with --focal-length) with that one's gap to the PNG front view: what of
# the gap the JPEG costs, seen from either side.
#
# The bounds: a can or a cup within 3 dB of its front view; a lit can at
# least 22 dB; a ball at least 21 dB; three turns round at least 26 dB.
# Exits 1 when a bound fails. Takes a few minutes; not a test.
#
#   scripts/photo_scores.sh [--keep DIR]   (--keep: leave the renders and
#                                           bakes in DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install_missing.sh
source scripts/phone_jpeg.sh
orbisfold_build_packages+=(povray openimageio-tools fonts-dejavu-core)
install_missing_packages build
cmake --preset default > /dev/null
cmake --build --preset default --parallel "$(build_jobs)" --target orbisfold_cli orbisfold_module \
  orbisfold_pictures orbisfold_photo texture_psnr > /dev/null

keep=
if [ "${1:-}" = --keep ]; then
  keep=${2:?--keep needs a folder}
  mkdir -p "$keep"
  work=$(cd "$keep" && pwd)
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
root=$PWD
orbisfold=$root/build/orbisfold
psnr=$root/build/texture_psnr
scenes=$root/samples/scenes
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
cd "$work"

# The textures: W x 392 for cans and cups, 1024 x 512 maps for balls.
oiiotool --nosoftwareattrib --create 1024x392 3 \
  --fill:color=0.90,0.95,0.88 0,0,1023,391 \
  --fill:color=0.12,0.40,0.18 0,0,1023,79 --fill:color=0.12,0.40,0.18 0,312,1023,391 \
  --fill:color=0.85,0.55,0.10 0,80,1023,87 --fill:color=0.85,0.55,0.10 0,304,1023,311 \
  --text:x=30:y=60:size=44:color=1,1,1:font=$font "GREEN VALLEY  GREEN VALLEY  GREEN VALLEY" \
  --text:x=80:y=220:size=110:color=0.12,0.40,0.18:font=$font "PEAS" \
  --text:x=420:y=190:size=40:color=0.55,0.20,0.05:font=$font "garden fresh" \
  --text:x=640:y=250:size=90:color=0.80,0.15,0.10:font=$font "400 g" \
  --text:x=40:y=290:size=26:color=0.2,0.2,0.2:font=$font "INGREDIENTS: PEAS, WATER, SALT, SUGAR" \
  --text:x=60:y=365:size=34:color=1,1,1:font=$font "NET WT 14 OZ * 400 g * BEST BEFORE 2028" \
  -d uint8 -o label2.png
stripes() {  # WIDTHxHEIGHT OUT
  local height=${1#*x} args=(--create "$1" 3) k colours=(0.80,0.15,0.15 0.95,0.80,0.20 0.15,0.55,0.25
                                                         0.15,0.35,0.75 0.55,0.20,0.60 0.95,0.95,0.92)
  for ((k = 0; k < 16; k++)); do
    args+=(--fill:color=${colours[k % 6]} "$((k * 64)),0,$((k * 64 + 63)),$((height - 1))")
  done
  for ((k = 0; k * 90 + 40 < height; k++)); do
    args+=(--text:x=$((10 + 37 * k)):y=$((k * 90 + 60)):size=40:color=0.05,0.05,0.05:font=$font
           "STRIPES $k  ABCDEFG  0123456789  HIJKLMN  $k")
  done
  oiiotool --nosoftwareattrib "${args[@]}" -d uint8 -o "$2"
}
stripes 1024x392 stripes.png
stripes 1024x512 stripes_map.png
# The photo-like texture: stone, wood grain and clouds, drawn on the
# unwrapped cylinder so that its two ends meet without a seam.
cat > photo_texture.pov <<'EOF'
#version 3.7;
#include "functions.inc"
global_settings { assumed_gamma 1.0 }
#declare Aspect = image_width / image_height;
camera { orthographic location <Aspect / 2, 0.5, -5> look_at <Aspect / 2, 0.5, 0> right x * Aspect up y }
#declare K = 2 * pi / Aspect;
#declare Stone = function { pattern { granite scale 0.6 } }
#declare Grain = function { pattern { wood turbulence 0.5 scale 0.06 } }
#declare Cloud = function { pattern { bozo turbulence 0.6 scale 0.35 } }
#declare F = finish { ambient 0 diffuse 0 emission 1 }
plane {
  z, 0
  texture {
    pigment { function { Stone(cos(x * K), y * 2, sin(x * K)) }
              color_map { [0 srgb <0.55, 0.40, 0.28>] [0.5 srgb <0.80, 0.68, 0.50>] [1 srgb <0.30, 0.22, 0.16>] } }
    finish { F }
  }
  texture {
    pigment { function { Grain(cos(x * K), y * 2, sin(x * K)) }
              color_map { [0 rgbt <0.25, 0.12, 0.05, 0.2>] [0.4 rgbt <1, 1, 1, 1>] [1 rgbt <1, 1, 1, 1>] } }
    finish { F }
  }
  texture {
    pigment { function { Cloud(cos(x * K) * 0.6, y * 1.2, sin(x * K) * 0.6) }
              color_map { [0 rgbt <0.15, 0.35, 0.70, 0.1>] [0.35 rgbt <0.5, 0.7, 0.9, 0.6>] [0.5 rgbt <1, 1, 1, 1>]
                          [1 rgbt <1, 1, 1, 1>] } }
    finish { F }
  }
}
EOF
povray_quiet() { povray "$@" -D -GA +WT4 > povray.log 2>&1 || { cat povray.log >&2; exit 1; }; }
povray_quiet +Iphoto_texture.pov +Ophoto.png +W1024 +H392 +A0.1 +R3 +FN
povray_quiet +Iphoto_texture.pov +Ophoto_map.png +W1024 +H512 +A0.1 +R3 +FN

# render NAME SHAPE RATIO DISTANCE ELEVATION ROLL TURN LIT TEXTURE LENS WIDTHxHEIGHT LAYOUT
# writes NAME.jpg (the photo) and NAME_front.png (the front view).
render() {
  local name=$1 shape=$2 ratio=$3 distance=$4 elevation=$5 roll=$6 turn=$7 lit=$8 texture=$9 lens=${10}
  local size=${11} layout=${12}
  local width=${size%x*} height=${size#*x}
  cat > "$name.pov" <<EOF
#declare Shape = $shape; #declare Top_Ratio = $ratio; #declare Distance = $distance;
#declare Elevation = $elevation; #declare Roll = $roll; #declare Turn = $turn; #declare Lit = $lit;
#declare Lens = $lens; #declare Texture_File = "$texture";
#include "photo.pov"
EOF
  povray_quiet "+I$name.pov" "+O$name.png" "+W$width" "+H$height" +A0.1 +R3 +FN "+L$scenes"
  phone_jpeg "$name.png" "$name.jpg" "$lens" "$layout"
  # The front view at the photo's scale where the object is nearest: the
  # focal length in pixels (on the diagonal) over the distance to the
  # nearest point, per radius.
  local front
  front=$(awk -v w="$width" -v h="$height" -v l="$lens" -v d="$distance" \
    'BEGIN { printf "%d", 2 * l * sqrt(w * w + h * h) / sqrt(36 * 36 + 24 * 24) / (d - 1) + 0.5 }')
  local frontHeight=$((shape == 2 ? front : (front * 6 + 2) / 5))
  povray_quiet "+I$name.pov" "+O${name}_front.png" "+W$front" "+H$frontHeight" +A0.1 +R3 +FN "+L$scenes" \
    Declare=Orthographic=1
  oiiotool --nosoftwareattrib "${name}_front.png" --attrib Compression jpeg:90 -o "${name}_front.jpg"
}

# score RESULT TRUTH PART: the dB figure, or "failed".
score() { [ -f "$1" ] && "$psnr" "$1" "$2" "$3" | cut -d' ' -f1 || echo failed; }

rows=()
failures=0
# row CASE PHOTO_DB FRONT_DB FRONT_JPEG_DB LOSSLESS_DB BOUND: checks the
# bound ("gap 3", "at least N")
row() {
  local name=$1 photo=$2 front=$3 frontJpeg=$4 lossless=$5 bound=$6 gap=- gapJpeg=- gapLossless=- holds=yes
  if [ "$photo" = failed ] || [ "$front" = failed ]; then
    holds=no
  else
    [ "$front" != - ] && gap=$(awk -v p="$photo" -v f="$front" 'BEGIN { printf "%.2f", f - p }')
    [ "$frontJpeg" != - ] && [ "$frontJpeg" != failed ] &&
      gapJpeg=$(awk -v p="$photo" -v f="$frontJpeg" 'BEGIN { printf "%.2f", f - p }')
    [ "$front" != - ] && [ "$lossless" != - ] && [ "$lossless" != failed ] &&
      gapLossless=$(awk -v p="$lossless" -v f="$front" 'BEGIN { printf "%.2f", f - p }')
    case $bound in
      "gap 3") awk -v g="$gap" 'BEGIN { exit !(g <= 3) }' || holds=no ;;
      "at least "*) awk -v p="$photo" -v b="${bound#at least }" 'BEGIN { exit !(p >= b) }' || holds=no ;;
    esac
  fi
  [ "$holds" = yes ] || failures=$((failures + 1))
  rows+=("$(printf '%-16s %9s %9s %7s  %-12s %-5s %9s %7s %9s %7s' "$name" "$photo" "$front" "$gap" "$bound" \
            "$holds" "$frontJpeg" "$gapJpeg" "$lossless" "$gapLossless")")
}

# The single photos: NAME SHAPE RATIO DISTANCE ELEVATION ROLL TURN LIT TEXTURE LENS SIZE LAYOUT
# (SHAPE 0 can, 1 cup, 2 ball; RATIO the top ratio, above 1 wider at the top).
cases=(
  "can_near        0 1    5  10   0   30 0 label2.png      25 750x1000 upright"
  "can_far_below   0 1    9 -12   3  200 0 photo.png       25 750x1000 upright"
  "can_10_above    0 1   10  15  -2   90 0 stripes.png     26 750x1000 upright"
  "can_landscape   0 1    6   0   0  300 0 photo.png       25 1000x750 upright"
  "can_sideways    0 1    8  -5   1  150 0 label2.png      26 750x1000 sideways"
  "can_15_below    0 1    7 -15   0   60 0 stripes.png     25 750x1000 upright"
  "cup_above       1 0.6  7  12   0  120 0 stripes.png     25 750x1000 upright"
  "cup_near_below  1 0.75 5  -8   2  240 0 photo.png       25 750x1000 upright"
  "mug_above       1 1.5  9   6   0   10 0 label2.png      25 750x1000 upright"
  "mug_below       1 1.3  6 -14  -3  330 0 photo.png       26 750x1000 upright"
  "lit_can         0 1    7   8   0   45 1 label2.png      25 750x1000 upright"
  "lit_can_below   0 1    9  -6   2  270 1 photo.png       25 750x1000 upright"
  "lit_cup         1 0.7  6  10   0  100 1 stripes.png     25 750x1000 upright"
  "lit_mug         1 1.4  8   5  -1  210 1 label2.png      25 750x1000 upright"
  "ball            2 1    6  10   0  180 0 photo_map.png   25 750x1000 upright"
  "ball_far_below  2 1    9  -8   2   40 0 stripes_map.png 25 750x1000 upright"
  "lit_ball        2 1    7   5   0  290 1 photo_map.png   25 750x1000 upright"
)
for line in "${cases[@]}"; do
  read -r name shape ratio distance elevation roll turn lit texture lens size layout <<< "$line"
  echo "rendering and baking $name" >&2
  render "$name" "$shape" "$ratio" "$distance" "$elevation" "$roll" "$turn" "$lit" "$texture" "$lens" "$size" "$layout"
  type=(--type cylinder) frontType=(--type cylinder) part=half bound="gap 3"
  if [ "$shape" = 1 ]; then
    type=(--type cone) frontType=(--type cone --top-ratio "$ratio")
  elif [ "$shape" = 2 ]; then
    # A ball's outline does not show where its poles are: the elevation is
    # given, as the guide says.
    type=(--type sphere --elevation "$elevation") frontType=(--type sphere) part=hemisphere bound="at least 21"
  fi
  [ "$shape" = 0 ] && [ "$lit" = 1 ] && bound="at least 22"
  rm -f "$name.photo.png" "$name.lossless.png" "$name.front.png" "$name.front_jpeg.png"
  "$orbisfold" bake "$name.jpg" -o "$name.photo.png" --force --quiet --photo --resample bicubic "${type[@]}" \
    2> "$name.photo.log" || echo "$name: the photo bake failed: $(cat "$name.photo.log")" >&2
  "$orbisfold" bake "$name.png" -o "$name.lossless.png" --force --quiet --photo --focal-length "$lens" \
    --resample bicubic "${type[@]}" 2> "$name.lossless.log" ||
    echo "$name: the bake of the PNG photo failed: $(cat "$name.lossless.log")" >&2
  "$orbisfold" bake "${name}_front.png" -o "$name.front.png" --force --quiet --resample bicubic "${frontType[@]}" \
    2> "$name.front.log" || echo "$name: the front view's bake failed: $(cat "$name.front.log")" >&2
  "$orbisfold" bake "${name}_front.jpg" -o "$name.front_jpeg.png" --force --quiet --resample bicubic \
    "${frontType[@]}" 2> "$name.front.log" || echo "$name: the JPEG front view's bake failed" >&2
  photo=$(score "$name.photo.png" "$texture" "$part")
  front=$(score "$name.front.png" "$texture" "$part")
  frontJpeg=$(score "$name.front_jpeg.png" "$texture" "$part")
  lossless=$(score "$name.lossless.png" "$texture" "$part")
  if [ "$shape" = 0 ] && [ "$lit" = 1 ]; then
    row "$name" "$photo" "$front" "$frontJpeg" "$lossless" "gap 3"
  fi
  row "$name" "$photo" "$front" "$frontJpeg" "$lossless" "$bound"
done

# Three photos of a can turned by about 120 degrees, given out of order:
# NAME DISTANCE ELEVATION LIT TEXTURE TURNS... The lamp-lit set is baked
# as the guide says, with --even-light: the lamps stay where they are
# while the can turns, so each photo lights the label from another side.
around=(
  "around          7   5 0 label2.png  20 140 262"
  "around_lit      8   8 1 photo.png   0 118 243"
  "around_below    6  -6 0 stripes.png 95 335 212"
)
for line in "${around[@]}"; do
  read -r name distance elevation lit texture turns <<< "$line"
  light=()
  [ "$lit" = 1 ] && light=(--even-light)
  echo "rendering and baking $name" >&2
  photos=()
  for turn in $turns; do
    render "${name}_$turn" 0 1 "$distance" "$elevation" 0 "$turn" "$lit" "$texture" 25 750x1000 upright
    photos+=("${name}_$turn.jpg")
  done
  rm -f "$name.photo.png"
  "$orbisfold" bake "${photos[@]}" -o "$name.photo.png" --force --quiet --photo --around "${light[@]}" \
    --resample bicubic 2> "$name.photo.log" || echo "$name: the bake failed: $(cat "$name.photo.log")" >&2
  row "$name" "$(score "$name.photo.png" "$texture" round)" - - - "at least 26"
done

echo
printf '%-16s %9s %9s %7s  %-12s %-5s %9s %7s %9s %7s\n' case "photo dB" "ortho dB" gap bound holds "JPEG dB" \
  "its gap" "photo PNG" "its gap"
printf '%s\n' "${rows[@]}"
echo
if [ "$failures" -gt 0 ]; then
  echo "$failures of ${#rows[@]} bounds fail"
  exit 1
fi
echo "all ${#rows[@]} bounds hold"
