#!/usr/bin/env bash
# Cross-builds the Windows preset from scratch with mingw-w64, packs it, and runs its tests
# under Wine: the unit tests, the backend's own tests, clock.exe's resources and release
# checks, the real clock.exe driven by a probe program, the zip, the installer's round trip,
# signing, and two builds compared. Wine needs an X server: without a display, this runs on a
# virtual one. Needs the Debian packages g++-mingw-w64-x86-64-posix wine wine64 python3-pefile
# xvfb xauth ninja-build cmake googletest nsis zip unzip osslsigncode openssl.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash "$0" "$@"
fi

build=build/windows
rm -rf "$build"

# A Wine prefix of our own, made fresh while the programs build (it mostly waits); no offers to
# install Mono or Gecko, which we don't use.
export WINEPREFIX="$PWD/$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
echo "Making a Wine prefix in $WINEPREFIX"
mkdir -p "$WINEPREFIX"
(
    wineboot -i >/dev/null 2>&1
    wineserver -w
    # Wine's own fonts, as Windows has its own: Tahoma for dialog text, Marlett for the frame
    # buttons. Debian ships them, but this Wine does not find them where they are.
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    # Wine draws the window frames itself and waits for no window manager, of which there is none.
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
) &
prefix=$!

cmake --preset windows
cmake --build --preset windows -j "$(nproc)"
cmake --build --preset windows --target package
wait "$prefix"

# One server, one set of Wine's own processes and one desktop process for the whole run.
# Started here, they hold none of CTest's output pipes, which would keep a test (or the test
# discovery) waiting for them to end. The probe keeps the desktop in use between the tests, so
# that Wine does not close it and a test start another one.
wineserver -p
"$wine" explorer.exe /desktop >/dev/null 2>&1 &
"$wine" "$build/tests/win32/probe.exe" desktop >"$build/desktop-up" 2>/dev/null &
holder=$!
trap 'kill "$holder" 2>/dev/null; wineserver -k || true' EXIT
for ((tries = 0; tries < 600; tries++)); do
    [ -s "$build/desktop-up" ] && break
    kill -0 "$holder" 2>/dev/null || break
    sleep 0.1
done
[ -s "$build/desktop-up" ] || { echo "Wine's desktop did not come up"; exit 1; }

jobs=$(nproc)
[ "$jobs" -ge 4 ] || jobs=4  # the program tests mostly wait for the clock
ctest --preset windows --output-on-failure -j "$jobs"
