# Sourced by scripts/render_samples.sh and scripts/photo_scores.sh: stores
# a render as a phone stores a photo.
#
#   phone_jpeg RENDER.png OUT.jpg [LENS [upright|sideways]]
#
# JPEG (quality 90) with the EXIF a phone writes: make and model, the
# lens's focal length and its 35 mm equivalent LENS (25 unless given; the
# lens itself is that over a phone sensor's crop factor of 6), aperture,
# exposure, sensitivity and the time taken. Sideways, the pixels are
# stored turned 90 degrees anticlockwise with orientation 6 (turn them
# clockwise to view), as many phones store a portrait photo.
phone_jpeg() {
  local render=$1 out=$2 lens=${3:-25} layout=${4:-upright}
  local turn=(--attrib Orientation 1)
  [ "$layout" = sideways ] && turn=(--rotate270 --orientation 6 --attrib Orientation 6)
  oiiotool --nosoftwareattrib "$render" "${turn[@]}" \
    --attrib Make Orbisfold --attrib Model "Sample Phone" \
    --attrib:type=float Exif:FocalLength "$(awk -v l="$lens" 'BEGIN { printf "%.2f", l / 6 }')" \
    --attrib:type=int Exif:FocalLengthIn35mmFilm "$lens" \
    --attrib:type=float FNumber 1.8 --attrib:type=float ExposureTime 0.016667 \
    --attrib:type=int Exif:PhotographicSensitivity 100 \
    --attrib DateTime "2026:05:14 10:30:00" --attrib Exif:DateTimeOriginal "2026:05:14 10:30:00" \
    --attrib Compression jpeg:90 -o "$out"
}
