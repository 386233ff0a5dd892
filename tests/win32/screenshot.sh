#!/usr/bin/env bash
# Takes docs/windows.png: both windows of clock.exe under Wine on a virtual X display, cropped
# to them. Uses the build and Wine prefix that scripts/test-windows.sh leaves; needs xdotool
# and ImageMagick besides.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/windows
out=${1:-docs/windows.png}
mkdir -p "$(dirname "$out")"
export WINEPREFIX="$PWD/$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export clock="$PWD/$build/app/clock.exe" out
xvfb-run -a -s "-screen 0 800x300x24 -nolisten tcp" bash -c '
    wine=/usr/lib/wine/wine64
    [ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
    # Started just after a quarter minute, so it runs long enough to be photographed.
    while [ $(( 10#$(date +%S) % 15 )) -ne 1 ]; do sleep 0.1; done
    "$wine" "$clock" &
    form1=$(xdotool search --sync --name "^Form1$" | head -n 1)
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$form1")"
    # "About" in the menu bar, a real click: below the caption, past "Exit".
    xdotool mousemove $((X + 48)) $((Y + 31)) click 1 mousemove 0 299
    form2=$(xdotool search --sync --name "^About$" | head -n 1)
    sleep 0.5
    left=10000 top=10000 right=0 bottom=0
    for window in "$form1" "$form2"; do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        [ "$X" -lt "$left" ] && left=$X
        [ "$Y" -lt "$top" ] && top=$Y
        [ $((X + WIDTH)) -gt "$right" ] && right=$((X + WIDTH))
        [ $((Y + HEIGHT)) -gt "$bottom" ] && bottom=$((Y + HEIGHT))
    done
    import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$out"
    wineserver -k
'
echo "wrote $out"
