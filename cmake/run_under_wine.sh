#!/bin/sh
# Runs a Windows program of the build under wine, in a prefix of the build
# folder: the cross-compiling emulator of the windows and windows64 presets.
# Usage: [WINEARCH=win64] run_under_wine.sh PREFIX PROGRAM.exe [ARGUMENTS...]
# (a 32-bit prefix unless WINEARCH says otherwise).
#
# The prefix is made on first use, under a lock, in the one order that
# starts quickly: wine's services first, then a persistent server (a server
# started before the services are up makes every later start wait for its
# timeout). scripts/test_windows.sh stops the server at the end.
WINEPREFIX=$1
shift
export WINEPREFIX
export WINEARCH="${WINEARCH:-win32}"
export WINEDEBUG=-all
# No mono or gecko installers: nothing here needs them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

if [ ! -f "$WINEPREFIX/.orbisfold-ready" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.orbisfold-ready" ]; then
      wineboot -i </dev/null >/dev/null 2>&1
      wineserver -w </dev/null >/dev/null 2>&1
      wineserver -p </dev/null >/dev/null 2>&1
      wine cmd /c exit </dev/null >/dev/null 2>&1
      # Windows nobody manages: with no window manager on the virtual
      # display, hiding a managed window waits 2 s for one.
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
      touch "$WINEPREFIX/.orbisfold-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
