#!/usr/bin/env bash
# samples/dialog_win32.png: the module's dialog as a real Win32 dialog under
# wine, with its live preview, played by the same script as the stand-in's
# samples/dialog.png (samples/dialog_sphere.txt). Needs the windows preset
# built (scripts/test_windows.sh) and xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix="$PWD/build-windows/wineprefix"
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The script's own snapshot line names samples/dialog.png: a copy of it
# that names the Windows picture instead.
sed 's#^snapshot samples/dialog.png#snapshot samples/dialog_win32.png#' samples/dialog_sphere.txt \
  >"$work/dialog_sphere.txt"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  cmake/run_under_wine.sh "$WINEPREFIX" build-windows/orbisfold.exe bake samples/grid.png \
    -o "$1/sphere.png" --dialog-script "$1/dialog_sphere.txt"
  status=$?
  wineserver -k || true
  exit $status' picture "$work"
echo samples/dialog_win32.png
