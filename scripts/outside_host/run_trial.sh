#!/bin/bash
# Runs filter modules in the pspiHost engine (an outside filter host) under
# wine, 32-bit and 64-bit, with the module's dialog opened and confirmed with
# Enter, and writes the filtered pictures.  Optionally compares each result
# with the Linux command's bake of the same picture.
#
# usage: run_trial.sh [options] HOST_DIR MODULE32.8bf MODULE64.8bf PICTURE.ppm OUT_DIR
#   HOST_DIR      folder with win32/pspiHost.dll and win64/pspiHost.dll
#   MODULE32/64   the modules to run; "-" skips that bitness
#   PICTURE.ppm   the picture (binary PPM, P6)
#   OUT_DIR       where results and logs go: result32.ppm, result64.ppm,
#                 driver32.log, driver64.log (and the probe's reports)
# options:
#   --probe           the modules are the layout probe: run its layout report
#                     (with the about box), then its traced run, then a traced
#                     run with a selection mask, and check the inverted pixels;
#                     a missing PICTURE is made (515 x 389)
#   --orbisfold PATH  compare each result with
#                     PATH bake in.png -o ref.png --type cone --taper 100
#                       --subdivide 1 --resample none
#                     (the module's defaults) and report every difference
#   --wait MS         wait before confirming a dialog (default 500)
#
# Needs: MinGW-w64 (i686 and x86_64, posix), wine with 32-bit and 64-bit
# support, xvfb-run, python3 with PIL.  The driver and the probe are built
# into $TRIAL_BUILD (default build-outside-host/ in the current folder); the
# wine prefix is $WINEPREFIX, or prefix64 in that folder.  The steps are in
# docs/outside_hosts.md.
set -u
source_dir=$(cd "$(dirname "$0")" && pwd)
mkdir -p "${TRIAL_BUILD:=build-outside-host}"
here=$(cd "$TRIAL_BUILD" && pwd)
probe=0 orbisfold="" wait_ms=500
while [ $# -gt 0 ]; do
  case "$1" in
    --probe) probe=1; shift ;;
    --orbisfold) orbisfold=$2; shift 2 ;;
    --wait) wait_ms=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "run_trial.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $# -ne 5 ]; then
  sed -n '/^# usage:/,/^set -u/p' "$0" | grep '^#' | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
host_dir=$(cd "$1" && pwd) module32=$2 module64=$3 picture=$4 out_dir=$5
mkdir -p "$out_dir" && out_dir=$(cd "$out_dir" && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/prefix64} WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
python=${PYTHON:-/usr/bin/python3}

# Build the driver (and the probe) for both bitnesses.
build() {
  set -e
  i686-w64-mingw32-gcc-posix -O2 -Wall -static -o "$here/pspi_driver32.exe" "$source_dir/pspi_driver.c"
  x86_64-w64-mingw32-gcc-posix -O2 -Wall -static -o "$here/pspi_driver64.exe" "$source_dir/pspi_driver.c"
  i686-w64-mingw32-windres "$source_dir/layout_probe.rc" -O coff -o "$here/probe32.res"
  i686-w64-mingw32-gcc-posix -O2 -Wall -static -shared -o "$here/LayoutProbe32.8bf" \
    "$source_dir/layout_probe.c" "$here/probe32.res"
  x86_64-w64-mingw32-windres -DPROBE_WIN64 "$source_dir/layout_probe.rc" -O coff -o "$here/probe64.res"
  x86_64-w64-mingw32-gcc-posix -O2 -Wall -static -shared -o "$here/LayoutProbe64.8bf" \
    "$source_dir/layout_probe.c" "$here/probe64.res"
}
(build) || { echo "run_trial.sh: build failed" >&2; exit 1; }
# Every wine program runs under xvfb-run: a wine server started without a
# display (by winepath, say) would leave later programs unable to open windows.
[ -d "$WINEPREFIX" ] || xvfb-run -a wineboot -i >/dev/null 2>&1
# In the script's own prefix, a server left from an earlier session is ended
# so that the next one starts under this run's display.
[ "$WINEPREFIX" = "$here/prefix64" ] && wineserver -k 2>/dev/null

# The Windows name of an absolute path, on wine's drive Z: (the root).
win() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

# run_driver BITS MODULE OUT.ppm LOG [driver options...]: one run in the host.
run_driver() {
  local bits=$1 module=$2 out=$3 log=$4
  shift 4
  rm -f "$out"
  timeout 600 xvfb-run -a wine "$here/pspi_driver$bits.exe" "$(win "$host_dir/win$bits")" \
    "$(win "$(cd "$(dirname "$module")" && pwd)/$(basename "$module")")" "$(win "$picture")" \
    "$(win "$out")" --wait "$wait_ms" "$@" >"$log" 2>&1
  local rc=$?
  grep -v '^X connection' "$log" | sed "s/^/  [$bits] /"
  return $rc
}

# compare A.ppm B.(ppm|png) LABEL: byte equality, or every difference.
compare() {
  "$python" - "$1" "$2" "$3" <<'EOF'
import sys
from PIL import Image
a, b, label = sys.argv[1:4]
A, B = Image.open(a).convert('RGB'), Image.open(b).convert('RGB')
if A.size != B.size:
    print(f"{label}: sizes differ: {A.size} against {B.size}")
    sys.exit(1)
pa, pb = A.tobytes(), B.tobytes()
if pa == pb:
    print(f"{label}: identical, {A.size[0]} x {A.size[1]}, {len(pa)} bytes")
    sys.exit(0)
w = A.size[0]
diffs = [(i // 3 % w, i // 3 // w, i % 3, pa[i], pb[i]) for i in range(len(pa)) if pa[i] != pb[i]]
pixels = sorted({(x, y) for x, y, _, _, _ in diffs})
biggest = max(abs(p - q) for *_, p, q in diffs)
print(f"{label}: {len(diffs)} bytes differ in {len(pixels)} pixels, largest difference {biggest}")
for x, y, c, p, q in diffs[:50]:
    print(f"  pixel {x},{y} channel {'RGB'[c]}: {p} against {q}")
if len(diffs) > 50:
    print(f"  ... {len(diffs) - 50} more")
sys.exit(1)
EOF
}

status=0
if [ $probe = 1 ] && [ ! -f "$picture" ]; then
  # the probe finds the picture's size in the record, so it wants a height
  # and width that differ and exceed 255: 515 x 389, a first pixel 200 100 50
  "$python" - "$picture" <<'EOF'
import sys
w, h = 515, 389
rows = bytearray()
for y in range(h):
    for x in range(w):
        rows += bytes(((x * 7 + y) & 255, (y * 5 + x * 3) & 255, (x ^ y) & 255))
rows[0:3] = bytes((200, 100, 50))
open(sys.argv[1], 'wb').write(b'P6\n%d %d\n255\n' % (w, h) + bytes(rows))
EOF
  echo "made the probe picture $picture"
fi
picture=$(cd "$(dirname "$picture")" && pwd)/$(basename "$picture")
if [ -n "$orbisfold" ]; then
  "$python" -c "from PIL import Image; import sys; Image.open(sys.argv[1]).save(sys.argv[2])" "$picture" "$out_dir/input.png"
  rm -f "$out_dir/linux.png"  # the command will not replace a file
  "$orbisfold" bake "$out_dir/input.png" -o "$out_dir/linux.png" --type cone --taper 100 --subdivide 1 \
    --resample none || { echo "run_trial.sh: the Linux bake failed" >&2; exit 1; }
  echo "Linux bake: $out_dir/linux.png"
fi

for bits in 32 64; do
  if [ $bits = 32 ]; then module=$module32; else module=$module64; fi
  [ "$module" = "-" ] && continue
  if [ ! -f "$module" ]; then echo "run_trial.sh: no module $module" >&2; status=1; continue; fi
  if [ $probe = 1 ]; then
    echo "== $bits-bit probe: layout report"
    rm -f "$out_dir/layout$bits.txt" "$out_dir/trace$bits.txt" "$out_dir/trace_mask$bits.txt"
    PROBE_OUT=$(win "$out_dir/layout$bits.txt") run_driver $bits "$module" "$out_dir/unused$bits.ppm" \
      "$out_dir/driver_layout$bits.log" --about
    # the probe stops the run on purpose: the host reports the module's error (5)
    if ! grep -q '^execute: 5 ' "$out_dir/driver_layout$bits.log" ||
       ! grep -q '^about: 0 ' "$out_dir/driver_layout$bits.log"; then
      echo "  [$bits] unexpected result of the layout run"
      status=1
    fi
    echo "== $bits-bit probe: traced run"
    PROBE_MODE=trace PROBE_OUT=$(win "$out_dir/trace$bits.txt") run_driver $bits "$module" \
      "$out_dir/result$bits.ppm" "$out_dir/driver$bits.log" || status=1
    echo "== $bits-bit probe: traced run with a selection mask"
    PROBE_MODE=trace PROBE_OUT=$(win "$out_dir/trace_mask$bits.txt") run_driver $bits "$module" \
      "$out_dir/result_mask$bits.ppm" "$out_dir/driver_mask$bits.log" --mask || status=1
    "$python" - "$picture" "$out_dir/result$bits.ppm" "$out_dir/result_mask$bits.ppm" $bits <<'EOF' || status=1
import sys
from PIL import Image
src, whole, masked, bits = sys.argv[1:5]
a = Image.open(src).convert('RGB')
w, h = a.size
pa = a.tobytes()
ok = True
for path, masked_run in ((whole, False), (masked, True)):
    try:
        po = Image.open(path).convert('RGB').tobytes()
    except Exception as e:
        print(f"  [{bits}] {path}: {e}"); ok = False; continue
    bad = 0
    for i in range(len(pa)):
        inverted = not masked_run or (i // 3) % w < w // 2
        bad += po[i] != (255 - pa[i] if inverted else pa[i])
    print(f"  [{bits}] {'masked' if masked_run else 'whole'} run: {bad} bytes off the expected inversion")
    ok = ok and bad == 0
sys.exit(0 if ok else 1)
EOF
  else
    echo "== $bits-bit module $module"
    if run_driver $bits "$module" "$out_dir/result$bits.ppm" "$out_dir/driver$bits.log" --about --expect-dialog; then
      echo "  [$bits] result: $out_dir/result$bits.ppm"
      if [ -n "$orbisfold" ]; then
        compare "$out_dir/result$bits.ppm" "$out_dir/linux.png" "$bits-bit module against the Linux bake" || status=1
      fi
    else
      echo "  [$bits] the run failed"
      status=1
    fi
  fi
done
exit $status
