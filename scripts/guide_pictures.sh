#!/usr/bin/env bash
# Makes the pictures of docs/guide.md (docs/pictures/*.png) from the
# samples: each shows a sample, what the bake makes of it with the guide's
# command (and, where it teaches something, with a wrong one) and the part
# of the true texture a right bake shows, with the closeness score of each
# texture in its caption. Builds what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install_missing.sh

install_missing_packages
cmake --preset default > /dev/null
cmake --build --preset default --parallel "$(build_jobs)" --target orbisfold_cli orbisfold_module \
  orbisfold_pictures orbisfold_photo closeness_score texture_psnr > /dev/null

orbisfold=$PWD/build/orbisfold
score=$PWD/build/closeness_score
pictures=docs/pictures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$pictures"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[ -f "$font" ] || font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
label=samples/truth/label.png
world=samples/truth/world.png
front=0.25,0,0.5,1  # the part of a true texture that faces the camera

bake() {  # output input options...
  local output=$work/$1 input=$2
  shift 2
  "$orbisfold" bake "$input" -o "$output" --force --quiet "$@"
}

# A panel: the picture at 240 pixels high with a caption under it.
panel() {  # output picture caption
  oiiotool --nosoftwareattrib "$2" --ch R,G,B --resize 0x240 --cut 0,0,{TOP.width-1},279 \
    --fill:color=1,1,1 0,240,{TOP.width-1},279 \
    --text:x=6:y=266:size=15:color=0.1,0.1,0.1:font="$font" "$3" -o "$work/$1"
}

# Panels side by side with white gaps, into docs/pictures/NAME.png.
row() {  # name panels...
  local name=$1 width=0 x=0 args=() w
  shift
  for p in "$@"; do
    w=$(oiiotool --nosoftwareattrib "$work/$p" --echo "{TOP.width}" | tail -1)
    args+=("$work/$p" --swap --paste "+$x+0")
    x=$((x + w + 12))
  done
  width=$((x - 12))
  oiiotool --nosoftwareattrib --create "${width}x280" 3 --fill:color=1,1,1 "0,0,$((width - 1)),279" \
    "${args[@]}" -d uint8 --attrib png:compressionLevel 9 -o "$pictures/$name.png"
  echo "wrote $pictures/$name.png"
}
truth_front() { oiiotool --nosoftwareattrib "$1" --cut "{TOP.width/4},0,{TOP.width*3/4-1},{TOP.height-1}" -o "$work/$2"; }
closeness() { "$score" "$work/$1" "$2" "${3:-0,0,1,1}" "${4:-$front}"; }

truth_front "$label" label_front.png
truth_front "$world" world_front.png

# The can: picture, texture, truth.
bake can.png samples/can.png --scale 1.571 --resample bicubic
panel p1.png samples/can.png "samples/can.png"
panel p2.png "$work/can.png" "--scale 1.571: $(closeness can.png "$label")"
panel p3.png "$work/label_front.png" "the true label (90-270)"
row can p1.png p2.png p3.png

# The phone photo: stored sideways, turned upright and cropped to the can.
bake photo.png samples/can_photo.jpg --resample bicubic --ignore-orientation
bake photo_margin.png samples/can_photo.jpg --resample bicubic
bake photo_cropped.png samples/can_photo.jpg --resample bicubic --auto-crop
panel p1.png samples/can_photo.jpg "as stored (orientation 6)"
panel p2.png "$work/photo_margin.png" "upright, margin kept: $(closeness photo_margin.png "$label")"
panel p3.png "$work/photo_cropped.png" "--auto-crop: $(closeness photo_cropped.png "$label")"
row photo p1.png p2.png p3.png
# The README's opening picture: the photo upright, its texture, and the
# texture on its model in the check page (scripts/check_page_picture.sh).
oiiotool --nosoftwareattrib samples/can_photo.jpg --reorient -o "$work/photo_upright.png"
panel o1.png "$work/photo_upright.png" "a photo of a can"
panel o2.png "$work/photo_cropped.png" "its texture (--auto-crop)"
panel o3.png docs/pictures/check_page.png "the texture on its model (--view)"
row overview o1.png o2.png o3.png

# The cone: no taper, then the right one.
bake cup_straight.png samples/cup.png --resample bicubic
bake cup.png samples/cup.png --type cone --top-ratio 0.5 --resample bicubic
panel p1.png samples/cup.png "samples/cup.png"
panel p2.png "$work/cup_straight.png" "as a cylinder: $(closeness cup_straight.png "$label")"
panel p3.png "$work/cup.png" "--top-ratio 0.5: $(closeness cup.png "$label")"
row cup p1.png p2.png p3.png

# The ball: the sphere's texture, the whole-world canvas, and the globe.
bake ball.png samples/ball.png --type sphere --resample bicubic
bake world_map.png samples/ball.png --type sphere --world-map --resample bicubic --background 40,40,40
bake globe.png samples/ball.png --type globe --resample bicubic
panel p1.png samples/ball.png "samples/ball.png"
panel p2.png "$work/ball.png" "sphere: $(closeness ball.png "$world")"
panel p3.png "$work/world_map.png" "--world-map: $(closeness world_map.png "$world" $front $front)"
panel p4.png "$work/globe.png" "globe: $(closeness globe.png "$world")"
row ball p1.png p2.png p3.png p4.png
panel p5.png "$world" "the true world map"
row world_truth p5.png

# The montage: four strips, one segment each.
bake strips.png samples/strips.png --subdivide 4 --resample bicubic
bake strips_one.png samples/strips.png --resample bicubic
panel p1.png samples/strips.png "samples/strips.png"
panel p2.png "$work/strips_one.png" "one segment: $(closeness strips_one.png "$label")"
panel p3.png "$work/strips.png" "--subdivide 4: $(closeness strips.png "$label")"
row strips p1.png p2.png p3.png

# Checking a fit: templates on a loud background.
bake fit_right.png samples/cup.png --type cone --taper 50 --template --background '#FF00FF'
bake fit_wrong.png samples/cup.png --type cone --taper 90 --template --background '#FF00FF'
bake fit_ball.png samples/ball.png --type sphere --template --background '#FF00FF'
panel p1.png "$work/fit_right.png" "cone, taper 50: fits"
panel p2.png "$work/fit_wrong.png" "taper 90: cuts the cup"
panel p3.png "$work/fit_ball.png" "sphere: the inscribed ellipse"
row fit p1.png p2.png p3.png

# Phone photos: the photo, the outline found and the camera's fit (the
# photo mode writes both when ORBISFOLD_PHOTO_DEBUG names a folder), the
# corrected front view and the texture, scored in dB against the truth.
psnr() { "$PWD/build/texture_psnr" "$work/$1" "$2" "${3:-half}" | cut -d' ' -f1-2; }
mkdir -p "$work/fit"
ORBISFOLD_PHOTO_DEBUG=$work/fit "$orbisfold" bake samples/photos/can_floor.jpg -o "$work/floor.png" --force --quiet \
  --photo --even-light --resample bicubic
oiiotool --nosoftwareattrib "$work/fit/outline.ppm" --cut 300x390+225+310 -o "$work/outline.png"
oiiotool --nosoftwareattrib "$work/fit/front.ppm" -o "$work/front.png"
bake floor_cropped.png samples/photos/can_floor.jpg --auto-crop --resample bicubic
panel p1.png samples/photos/can_floor.jpg "the photo"
panel p2.png "$work/outline.png" "outline, fit"
panel p3.png "$work/front.png" "the front view"
panel p4.png "$work/floor.png" "--photo: $(psnr floor.png "$label")"
panel p5.png "$work/floor_cropped.png" "crop: $(psnr floor_cropped.png "$label")"
row phone p1.png p2.png p3.png p4.png p5.png

"$orbisfold" bake samples/photos/turn_0.jpg samples/photos/turn_120.jpg samples/photos/turn_240.jpg \
  -o "$work/around.png" --force --quiet --photo --around --resample bicubic
panel p1.png samples/photos/turn_0.jpg "turn_0.jpg"
panel p2.png samples/photos/turn_120.jpg "turn_120.jpg"
panel p3.png samples/photos/turn_240.jpg "turn_240.jpg"
panel p4.png "$work/around.png" "--around: $(psnr around.png "$label" round), 360 degrees"
row around p1.png p2.png p3.png p4.png
