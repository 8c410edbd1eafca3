#!/usr/bin/env bash
# The Windows command under wine against the Linux command on the same job:
# a 4096 x 4096 RGB sphere (checkerboard and noise), bilinear, all
# processors. Each Windows build folder given is measured beside the Linux
# build; the runs take turns (paired), and the medians of the bake step
# (--timings: the run through the host and the module, no file I/O) and of
# the whole run are printed with their ratios to Linux. With --threads 1
# as well, to tell the engine's own speed from the use of the processors.
# The results must be the same pixels.
#
#   bench/compare_windows.sh [LINUX_BUILD [WINDOWS_BUILD...]]   (default: build build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
linux="${1:-build}"
shift || true
windows=("$@")
[ ${#windows[@]} -eq 0 ] && windows=(build-windows)
[ -x "$linux/orbisfold" ] || { echo "no $linux/orbisfold: build the default preset first" >&2; exit 1; }
for folder in "${windows[@]}"; do
  [ -f "$folder/orbisfold.exe" ] || { echo "no $folder/orbisfold.exe: build the Windows preset first" >&2; exit 1; }
done
command -v wine >/dev/null || { echo "wine is not installed (scripts/test_windows.sh installs it)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
runs=7
/usr/bin/python3 - "$work/sphere.png" <<'PY'
import sys
import numpy as np
from PIL import Image
side = 4096
y, x = np.mgrid[0:side, 0:side]
checker = np.where(((x // 64) + (y // 64)) % 2 == 1, 230.0, 25.0)
noise = np.random.default_rng(5).normal(0, 10, (side, side, 3))
Image.fromarray(np.clip(checker[:, :, None] + noise, 0, 255).astype(np.uint8), "RGB").save(sys.argv[1], compress_level=1)
PY

# One run's "bake total" figures from its --timings line.
timed() {
  "$@" 2>&1 >/dev/null | sed -n 's/.* bake=\([0-9.]*\) .* total=\([0-9.]*\) .*/\1 \2/p'
}

for threads in all 1; do
  extra=()
  [ "$threads" = 1 ] && extra=(--threads 1)
  : > "$work/linux.txt"
  for folder in "${windows[@]}"; do : > "$work/$(basename "$folder").txt"; done
  for _ in $(seq "$runs"); do
    timed "$linux/orbisfold" bake "$work/sphere.png" -o "$work/linux.png" --type sphere --resample bilinear \
      --force -q --timings "${extra[@]}" >> "$work/linux.txt"
    for folder in "${windows[@]}"; do
      # Each build in a wine prefix of its own (the one its suites use).
      prefix="$PWD/$folder/wineprefix"
      arch=win32
      file "$folder/orbisfold.exe" | grep -q 'PE32+' && arch=win64
      WINEPREFIX="$prefix" WINEARCH=$arch timed wine "$folder/orbisfold.exe" bake "$work/sphere.png" \
        -o "$work/$(basename "$folder").png" --type sphere --resample bilinear --force -q --timings "${extra[@]}" \
        >> "$work/$(basename "$folder").txt"
    done
  done
  /usr/bin/python3 - "$work" "$threads" "$runs" "${windows[@]}" <<'PY'
import os, statistics, sys
import numpy as np
from PIL import Image
work, threads, runs, folders = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
def medians(name):
    rows = [tuple(map(float, line.split())) for line in open(os.path.join(work, name + ".txt")) if line.strip()]
    return statistics.median(r[0] for r in rows), statistics.median(r[1] for r in rows)
bake, total = medians("linux")
reference = np.asarray(Image.open(os.path.join(work, "linux.png")))
print(f"processors (nproc): {os.cpu_count()}; threads: {threads}; medians of {runs} paired runs")
print(f"  linux:              bake {bake:.3f} s, whole run {total:.3f} s")
for folder in folders:
    name = os.path.basename(folder)
    b, t = medians(name)
    same = np.array_equal(np.asarray(Image.open(os.path.join(work, name + ".png"))), reference)
    print(f"  {name + ':':19} bake {b:.3f} s ({b / bake:.2f} x linux), whole run {t:.3f} s ({t / total:.2f} x); "
          f"same pixels: {same}")
PY
done
