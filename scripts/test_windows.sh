#!/usr/bin/env bash
# The Windows builds and their suites: cross-builds the 32-bit and the
# 64-bit ORBISFOLD.8bf, the host library and the test programs with
# MinGW-w64 (presets "windows" and "windows64", folders build-windows/ and
# build-windows64/) and runs them under wine, with a virtual display for
# the dialogs. Installs the cross toolchains and wine when they are missing
# (Debian: the i386 architecture, g++-mingw-w64-i686-posix,
# g++-mingw-w64-x86-64-posix, wine, wine32, wine64, xvfb,
# libz-mingw-w64-dev, googletest); when they cannot be installed the
# Windows suites are skipped with a message.
#
#   scripts/test_windows.sh          build both and run the suites once: every
#                                    suite of the 32-bit build, a smoke table
#                                    of suites of the 64-bit one
#   ORBISFOLD_WINDOWS_FULL=1 ...     every case of the command's suites
#                                    (otherwise a smoke table of them), every
#                                    suite of the 64-bit build, and the whole
#                                    32-bit suite three more times, to catch
#                                    crashes that come and go
#   ORBISFOLD_SKIP_WINDOWS=1 ...     do nothing (scripts/test.sh honours it too)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install_missing.sh

if [ "${ORBISFOLD_SKIP_WINDOWS:-0}" = 1 ]; then
  echo "== windows build skipped (ORBISFOLD_SKIP_WINDOWS=1)"
  exit 0
fi

windows_packages=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine32:i386 wine64 xvfb
                  libz-mingw-w64-dev googletest)

install_windows_packages() {
  local missing=() package
  for package in "${windows_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  command -v apt-get >/dev/null || return 1
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  echo "Installing: ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386 || return 1
  fi
  "${sudo[@]}" apt-get update && "${sudo[@]}" apt-get install -y "${missing[@]}"
}

if ! install_windows_packages; then
  echo "== windows build skipped: the MinGW-w64 toolchain and wine could not be installed" >&2
  exit 0
fi

install_missing_packages  # the header-only libraries the cross build stages

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# Ends the current prefix's server and waits until it is gone, so that the
# next prefix starts on a quiet display.
stop_wine() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
}

if [ "${ORBISFOLD_WINDOWS_ON_DISPLAY:-0}" != 1 ]; then
  full=OFF
  [ "${ORBISFOLD_WINDOWS_FULL:-0}" = 1 ] && full=ON
  # The 64-bit build builds and runs the suites labelled windows64
  # (their suite_labels.txt) unless ORBISFOLD_WINDOWS_FULL=1: the module's
  # layout, resources and exports, whole runs with their pinned bytes, the
  # command's bytes and the real dialog (the 32-bit build runs every suite;
  # both share the code).
  label64=windows64
  [ "$full" = ON ] && label64=""
  echo "== windows build"
  cmake --preset windows -DORBISFOLD_WINDOWS_FULL=$full
  cmake --build --preset windows --parallel "$(build_jobs)"
  echo "== windows64 build"
  cmake --preset windows64 -DORBISFOLD_WINDOWS_FULL=$full "-DORBISFOLD_TEST_LABEL=$label64"
  cmake --build --preset windows64 --parallel "$(build_jobs)"
  # No source file is compiled into two targets of either Windows build
  # (the default build's test checks its own, and the includes).
  python3 scripts/check_rooms.py build-windows build-windows64
  # wine's desktop is made by its first program and draws on the display
  # that program sees: each prefix is started, and every suite runs, under
  # one virtual display (the dialogs and message boxes need it).
  ORBISFOLD_WINDOWS_ON_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

# Starts the prefix of a build folder: wine's services first, then a
# persistent server (a server started earlier makes every later start wait
# for its timeout).
start_prefix() {
  stop_wine
  export WINEPREFIX="$PWD/$1/wineprefix" WINEARCH=$2
  mkdir -p "$WINEPREFIX"
  wineboot -i </dev/null >/dev/null 2>&1
  wineserver -w </dev/null >/dev/null 2>&1
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1
  # Windows nobody manages: with no window manager on the virtual display,
  # hiding a managed window (every dialog and message box) waits 2 s for one.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
  touch "$WINEPREFIX/.orbisfold-ready"
}
trap stop_wine EXIT

echo "== windows suites under wine (32-bit)"
start_prefix build-windows win32
ctest --preset windows -j "$(build_jobs)"
if [ "${ORBISFOLD_WINDOWS_FULL:-0}" = 1 ]; then
  for round in 1 2 3; do
    echo "== windows suites, repeat $round"
    ctest --preset windows -j "$(build_jobs)"
  done
fi

echo "== windows64 suites under 64-bit wine"
start_prefix build-windows64 win64
# wine 8.0 now and then fails to start a 64-bit program ("Application could
# not be started", seen once in a few runs, at test discovery); the suites
# then run once more, and a failure that stays is a failure.
if ! ctest --preset windows64 -j "$(build_jobs)"; then
  echo "== windows64 suites once more: a run failed (see above)"
  ctest --preset windows64 -j "$(build_jobs)"
fi
stop_wine
