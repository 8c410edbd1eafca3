#!/usr/bin/env bash
# The main job: installs what is missing for the build (not what only the
# tests need), builds the module and the orbisfold command, and bakes the
# bundled samples (rendered scenes whose true textures are in
# samples/truth/) with the commands docs/guide.md recommends. Prints where each texture is and how close it is to the
# truth (normalised cross-correlation: 1 is a perfect match).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install_missing.sh

install_missing_packages build
# The suites and benchmarks are built when what they need is there (after
# scripts/test.sh); the demo needs neither.
extras=OFF
packages_installed libgtest-dev libgmock-dev libbenchmark-dev && extras=ON
cmake --preset default -DORBISFOLD_BUILD_TESTS=$extras -DORBISFOLD_BUILD_BENCH=$extras
cmake --build --preset default --parallel "$(build_jobs)" --target orbisfold_cli orbisfold_module \
  orbisfold_pictures orbisfold_photo closeness_score texture_psnr

orbisfold=build/orbisfold
results=build/demo
mkdir -p "$results"
front=0.25,0,0.5,1  # the part of a true texture that faces the camera

# bake NAME TRUTH RESULT_PART INPUT OPTIONS...
bake() {
  local name=$1 truth=$2 part=$3 input=$4
  shift 4
  "$orbisfold" bake "$input" -o "$results/$name" --force --quiet "$@"
  local score
  score=$(build/closeness_score "$results/$name" "$truth" "$part" "$front")
  printf '  %-22s %s   (orbisfold bake %s -o %s %s)\n' "$results/$name" "$score" "$input" "$results/$name" "$*"
}

echo
echo "Baking the samples (closeness to the true texture after each name):"
bake can_label.png samples/truth/label.png 0,0,1,1 samples/can.png --scale 1.571 --resample bicubic
bake photo_label.png samples/truth/label.png 0,0,1,1 samples/can_photo.jpg --auto-crop --resample bicubic
bake cup_label.png samples/truth/label.png 0,0,1,1 samples/cup.png --type cone --top-ratio 0.5 --resample bicubic
bake ball_texture.png samples/truth/world.png 0,0,1,1 samples/ball.png --type sphere --resample bicubic
bake world_map.png samples/truth/world.png "$front" samples/ball.png --type sphere --world-map --resample bicubic
bake strips_label.png samples/truth/label.png 0,0,1,1 samples/strips.png --subdivide 4 --resample bicubic
echo
echo "Phone-like photos with --photo (closeness in dB to the true texture's facing half):"
# photo NAME TRUTH PART INPUT... -- OPTIONS...
photo() {
  local name=$1 truth=$2 part=$3
  shift 3
  local inputs=()
  while [ "$1" != "--" ]; do inputs+=("$1"); shift; done
  shift
  "$orbisfold" bake "${inputs[@]}" -o "$results/$name" --force --quiet --photo --resample bicubic "$@"
  printf '  %-26s %s   (--photo %s)\n' "$results/$name" "$(build/texture_psnr "$results/$name" "$truth" "$part")" "$*"
}
photo can_phone.png samples/truth/label.png half samples/photos/can.jpg --
photo can_floor.png samples/truth/label.png half samples/photos/can_floor.jpg -- --even-light
photo cup_phone.png samples/truth/label.png half samples/photos/cup.jpg -- --type cone
photo mug_phone.png samples/truth/label.png half samples/photos/mug.jpg -- --type cone
photo ball_phone.png samples/truth/world.png hemisphere samples/photos/ball.jpg -- --type sphere --elevation 5
photo can_around.png samples/truth/label.png round samples/photos/turn_0.jpg samples/photos/turn_120.jpg \
  samples/photos/turn_240.jpg -- --around
echo
echo "And two mistakes the guide warns about:"
bake can_as_cone.png samples/truth/label.png 0,0,1,1 samples/can.png --taper 100 --resample bicubic
bake photo_margin.png samples/truth/label.png 0,0,1,1 samples/can_photo.jpg --resample bicubic
"$orbisfold" bake samples/cup.png -o "$results/cup_fit.png" --force --quiet --type cone --top-ratio 0.5 \
  --template --background '#FF00FF'
echo
echo "  $results/cup_fit.png: the template of the cone on magenta (where the bake reads the picture)"
echo "The textures are in $(cd "$results" && pwd); docs/guide.md explains each command."
