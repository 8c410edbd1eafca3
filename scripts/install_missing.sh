# Sourced by the other scripts: installs the Debian packages the build
# needs, and only when one of them is missing.
orbisfold_packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev
                    libopenimageio-dev openimageio-tools libcli11-dev nlohmann-json3-dev
                    zlib1g-dev libdeflate-dev libcairo2-dev fonts-dejavu-core libmpfr-dev
                    help2man dpkg-dev file pybind11-dev python3-dev python3-numpy python3-pytest
                    python3-pil)
# The photo mode's library (segmentation, contours, remapping, a least
# squares solver).
orbisfold_packages+=(libopencv-dev)
# The glTF model writer, and the browser that tests the model's check page.
orbisfold_packages+=(libtinygltf-dev chromium)
# GIMP and its plug-in development files, for the GIMP plug-in and its
# tests under a virtual display (xdotool clicks in the dialog's window).
orbisfold_packages+=(gimp libgimp2.0-dev xvfb xauth xdotool)
# PE files with version resources, and a second reader of them, for the tests.
orbisfold_packages+=(python3-distlib icoutils)

install_missing_packages() {
  local missing=()
  local package
  for package in "${orbisfold_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  # npm bundles the check page's script at build time; the machine's own
  # Node.js is kept when it has one.
  if ! command -v npm >/dev/null 2>&1; then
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
