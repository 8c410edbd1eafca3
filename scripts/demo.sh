#!/usr/bin/env bash
# The main job: installs what is missing, builds the module and the
# orbisfold command, and bakes the bundled sample picture into each bake
# type and a template. Prints where the results are.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install_missing.sh

install_missing_packages
cmake --preset default
cmake --build --preset default --parallel "$(build_jobs)" --target orbisfold_cli orbisfold_module

orbisfold=build/orbisfold
sample=samples/grid.png
results=build/demo
mkdir -p "$results"

bake() {
  local name=$1
  shift
  "$orbisfold" bake "$sample" -o "$results/$name" --force "$@"
  echo "  $results/$name    (orbisfold bake $sample -o $results/$name $*)"
}

echo
echo "Baking $sample:"
bake cylinder.png --type cylinder --subdivide 2 --taper 0 --resample bilinear --wrap
bake cone.png --type cylinder --taper 40 --resample bilinear
bake sphere.png --type sphere --resample bicubic
bake globe.png --type globe --resample bicubic --wrap
bake template.png --type cylinder --taper 40 --template
bake sphere_recorded.png --type sphere --subdivide 3 --resample bilinear --record "$results/sphere.json"
echo "  $results/sphere.json    (the parameters of the last run, as an action file)"
echo
echo "The textures are in $(cd "$results" && pwd)."
