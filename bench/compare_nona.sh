#!/usr/bin/env bash
# The whole command against Hugin's nona on the same job: a 4096 x 4096
# front view of a sphere (orthographic) unwrapped into latitude and
# longitude with bilinear resampling. nona runs at its fastest: all
# processors, uncompressed TIFF out; ours reads and writes PNG. Each is
# run in turn (hyperfine, 2 warm-ups, 7 runs); the medians and their ratio
# are printed with the processor count.
#
#   bench/compare_nona.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
command="$build/orbisfold"
[ -x "$command" ] || { echo "no $command: build the default preset first" >&2; exit 1; }

missing=()
for package in hugin-tools hyperfine openimageio-tools; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=(); [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "${missing[@]}"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
side=4096
# A picture with edges and grain, so neither reader nor writer meets
# unusually flat data; a plain PNG (no text chunks), and the same with a
# gamma and the text chunks image tools write, which the command reads and
# writes with its own PNG code all the same, carrying them to the output.
oiiotool --nosoftwareattrib --pattern checker:width=64:height=64 ${side}x${side} 4 \
         --pattern noise:type=gaussian:mean=0:stddev=0.04 ${side}x${side} 4 --add \
         -d uint8 -o "$work/sphere.png"
oiiotool "$work/sphere.png" --attrib oiio:ColorSpace Gamma2.2 --attrib oiio:Gamma 2.2 -o "$work/sphere_text.png"
# The front hemisphere (orthographic, 180 degrees) to 180 x 180 degrees
# of latitude and longitude; interpolator 5 is bilinear.
cat > "$work/sphere.pto" <<PTO
p f2 w$side h$side v180 n"TIFF_m c:NONE"
m i5
i w$side h$side f8 v180 r0 p0 y0 n"$work/sphere.png"
PTO

cores=$(nproc)
hyperfine --style basic --warmup 2 --runs 7 --export-json "$work/times.json" \
  -n orbisfold "$command bake $work/sphere.png -o $work/ours.png --type sphere --resample bilinear --force -q" \
  -n "orbisfold, gamma and text chunks" \
     "$command bake $work/sphere_text.png -o $work/ours_text.png --type sphere --resample bilinear --force -q" \
  -n nona "nona -m TIFF_m -o $work/theirs $work/sphere.pto" >&2

python3 - "$work/times.json" "$cores" <<'PY'
import json, sys
results = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
ours, text, theirs = results["orbisfold"], results["orbisfold, gamma and text chunks"], results["nona"]
print(f"processors (nproc): {sys.argv[2]}")
print(f"4096 x 4096 orthographic sphere, bilinear, medians of 7 runs")
print(f"  orbisfold (plain PNG in, PNG out):           {ours:.3f} s")
print(f"  orbisfold (PNG with gAMA and tEXt in and out): {text:.3f} s")
print(f"  nona (PNG in, uncompressed TIFF out):        {theirs:.3f} s")
print(f"  orbisfold / nona: {ours / theirs:.2f} (target: at most 0.5); with gAMA and tEXt {text / theirs:.2f}")
PY
