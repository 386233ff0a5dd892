#!/usr/bin/env bash
# Cross-builds the Windows preset from scratch with mingw-w64, packs it, and runs its tests
# under Wine: the unit tests, the backend's own tests, clock.exe's resources and release
# checks, the real clock.exe driven by a probe program, the zip, the installer's round trip,
# signing, and two builds compared, on a virtual X display of its own. Needs the Debian
# packages g++-mingw-w64-x86-64-win32 wine wine64 python3-pefile xvfb xauth x11-utils
# ninja-build cmake googletest nsis zip unzip osslsigncode openssl.
#
#   test-windows.sh                      everything, from scratch
#   test-windows.sh --again [CTEST...]   the build and prefix it left, brought up to date, and
#                                        only the tests CTest's arguments pick, e.g. -L windows
#                                        or -R win32.program
cd "$(dirname "$0")/.."
# Before errexit: the kit looks things up that may be missing, which the tests then report.
. tests/kit.sh
set -euo pipefail

# Its own virtual display, whose work area stands apart from the monitor, as a taskbar along the
# bottom leaves it: Wine takes it from the root window's _NET_WORKAREA, which a bare X server
# does not set. -noreset keeps the property while no client is connected.
width=1280 height=800 taskbar=40
if [ "${CLOCK_WINDOWS_DISPLAY:-}" != own ]; then
    CLOCK_WINDOWS_DISPLAY=own exec xvfb-run -a \
        -s "-screen 0 ${width}x${height}x24 -nolisten tcp -noreset" bash "$0" "$@"
fi
xprop -root -format _NET_WORKAREA 32c -set _NET_WORKAREA "0,0,$width,$((height - taskbar))"

build=build/windows
again=no
if [ "${1:-}" = --again ]; then
    again=yes
    shift
fi
[ "$again" = yes ] && [ -d "$build/wineprefix" ] || { again=no; rm -rf "$build"; }

# The Wine prefix, made fresh while the programs build (it mostly waits).
if [ "$again" = yes ]; then
    wine_use_prefix "$PWD/$build/wineprefix"
else
    echo "Making a Wine prefix in $PWD/$build/wineprefix"
    wine_make_prefix "$PWD/$build/wineprefix" &
    prefix=$!
    wine_use_prefix "$PWD/$build/wineprefix"
fi

cmake --preset windows
cmake --build --preset windows -j "$(nproc)"
cmake --build --preset windows --target package
[ "$again" = yes ] || wait "$prefix"

# One server, one set of Wine's own processes and one desktop process for the whole run.
# Started here, they hold none of CTest's output pipes, which would keep a test (or the test
# discovery) waiting for them to end. The probe keeps the desktop in use between the tests, so
# that Wine does not close it and a test start another one.
wineserver -p
"$wine" explorer.exe /desktop >/dev/null 2>&1 &
"$wine" "$build/tests/win32/probe.exe" desktop >"$build/desktop-up" 2>/dev/null &
holder=$!
at_exit "kill $holder 2>/dev/null; wineserver -k || true"
desktop_up_or_holder_gone() { [ -s "$build/desktop-up" ] || ! kill -0 "$holder" 2>/dev/null; }
wait_until 60 desktop_up_or_holder_gone || true
[ -s "$build/desktop-up" ] || { echo "Wine's desktop did not come up"; exit 1; }

jobs=$(nproc)
[ "$jobs" -ge 4 ] || jobs=4  # the program tests mostly wait for the clock
ctest --preset windows --output-on-failure -j "$jobs" "$@"
