#!/usr/bin/env bash
# Makes the README's picture of the module's dialog inside GIMP: GIMP with
# its windows on a virtual display, a sample picture open, and the filter's
# dialog over it; then Cancel is clicked. Run after a build; needs GIMP,
# xvfb, xdotool (scripts/install_missing.sh) and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home GIMP2_DIRECTORY=$work/profile
mkdir -p "$HOME"
# GIMP makes its profile folder on a first start; the plug-in is linked in.
timeout 120 gimp -i -d -f -b '(gimp-quit 0)' >/dev/null 2>&1
ln -s "$top/build/gimp-plug-ins/orbisfold" "$GIMP2_DIRECTORY/plug-ins/orbisfold"

cat > "$work/session.sh" <<SESSION
gimp -d -f --batch-interpreter=plug-in-script-fu-eval -b '
  (let* ((image (car (gimp-file-load RUN-NONINTERACTIVE "$top/samples/can.png" "can.png")))
         (drawable (car (gimp-image-get-active-layer image))))
    (gimp-display-new image)
    (catch #f (plug-in-orbisfold RUN-INTERACTIVE image drawable 0 1 0 0 0 0 0))
    (gimp-quit 0))' >"$work/gimp.log" 2>&1 &
window=\$(timeout 90 xdotool search --sync --onlyvisible --name '^Orbisfold\$' | head -1)
sleep 2
# A straight can: the taper field emptied and set to 0, as a user types it.
xdotool mousemove --window "\$window" 465 72 click 1
xdotool windowfocus --sync "\$window" key Delete Delete Delete BackSpace BackSpace BackSpace 0 Tab
sleep 2
import -window root -crop 1040x780+190+10 +repage "$top/docs/pictures/gimp_dialog.png"
# Cancel, where the dialog's template puts it.
xdotool mousemove --window "\$window" 398 432 click 1
wait
SESSION
mkdir -p docs/pictures
timeout 180 xvfb-run -a -s '-screen 0 1280x800x24' sh "$work/session.sh"
echo docs/pictures/gimp_dialog.png
