# Sourced by the other scripts: installs the Debian packages a job needs,
# and only those that are missing.
#
#   install_missing_packages build   what building the command and baking needs (the demo)
#   install_missing_packages         that and what the tests, benchmarks and packages need

# The module, the command and its picture library: the compiler and the
# build tools, OpenImageIO, CLI11, nlohmann-json, zlib, libdeflate and
# ISA-L (the PNG reader's inflate),
# Cairo's header (dialog pictures are drawn with Cairo and DejaVu Sans,
# loaded when the first one is drawn) and the glTF model writer.
orbisfold_build_packages=(cmake ninja-build g++ libopenimageio-dev libcli11-dev nlohmann-json3-dev
                          zlib1g-dev libdeflate-dev libisal-dev libcairo2-dev fonts-dejavu-core libtinygltf-dev)
# The photo mode's library (segmentation, contours, remapping, a least
# squares solver), built beside the command.
orbisfold_build_packages+=(libopencv-dev)
# The tests and benchmarks; oiiotool for the guide's pictures; the maths
# suite's reference (MPFR); the Python module and its suite.
orbisfold_test_packages=(libgtest-dev libgmock-dev libbenchmark-dev openimageio-tools libmpfr-dev
                         pybind11-dev python3-dev python3-numpy python3-pytest python3-pil)
# The Debian packages and their checks; the manual's rendering.
orbisfold_test_packages+=(dpkg-dev file lintian man-db)
# The browser that tests the model's check page.
orbisfold_test_packages+=(chromium)
# GIMP and its plug-in development files, for the GIMP plug-in and its
# tests under a virtual display (xdotool clicks in the dialog's window);
# the theme engine GIMP's themes are drawn with, which a plug-in's window
# loads too.
orbisfold_test_packages+=(gimp libgimp2.0-dev gtk2-engines-pixbuf xvfb xauth xdotool)
# PE files with version resources, and a second reader of them, for the tests.
orbisfold_test_packages+=(python3-distlib icoutils)

# Whether every package named is installed.
packages_installed() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || return 1
  done
}

install_missing_packages() {
  local wanted=("${orbisfold_build_packages[@]}")
  [ "${1:-all}" = build ] || wanted+=("${orbisfold_test_packages[@]}")
  local missing=()
  local package
  for package in "${wanted[@]}"; do
    packages_installed "$package" || missing+=("$package")
  done
  # npm bundles the check page's script at build time; the machine's own
  # Node.js is kept when it has one. The demo does without the page.
  if [ "${1:-all}" != build ] && ! command -v npm >/dev/null 2>&1; then
    missing+=(nodejs npm)
  fi
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y "${missing[@]}"
}

# Parallel build jobs: ORBISFOLD_JOBS when set, else the processor count
# capped at 6 so that a shared machine stays usable.
build_jobs() {
  if [ -n "${ORBISFOLD_JOBS:-}" ]; then
    echo "$ORBISFOLD_JOBS"
  else
    local cores
    cores=$(nproc 2>/dev/null || echo 2)
    echo $(( cores < 6 ? cores : 6 ))
  fi
}
