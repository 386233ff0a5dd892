#!/usr/bin/env bash
# Takes docs/windows.png: both windows of clock.exe under Wine on a virtual X display, cropped
# to them. Uses the build and Wine prefix that scripts/test-windows.sh leaves; needs xdotool
# and ImageMagick besides. The clock is held at one moment throughout, so it shows the same
# date and time at every run and never ends itself while it is photographed.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/windows
out=${1:-docs/windows.png}
mkdir -p "$(dirname "$out")"
export prefix="$PWD/$build/wineprefix" clock="$PWD/$build/app/clock.exe" out kit="$PWD/tests/kit.sh"
xvfb-run -a -s "-screen 0 800x300x24 -nolisten tcp" bash -c '
    . "$kit"
    wine_use_prefix "$prefix"
    at_exit "wineserver -k"
    scratch_dir work screenshot
    held_start "$work/clock" "$(date -d "2026-12-18 18:20:20" +%s)" "$wine" "$clock"
    form1=$(xdotool search --sync --onlyvisible --name "^Form1$" | head -n 1)
    eval "$(xdotool getwindowgeometry --shell "$form1")"
    # "About" in the menu bar, a real click: below the caption, past "Exit".
    xdotool mousemove $((X + 48)) $((Y + 31)) click 1 mousemove 0 299
    form2=$(xdotool search --sync --onlyvisible --name "^About$" | head -n 1)
    # Both drawn: two grabs of the screen in a row are the same.
    last=
    painted() {
        local now
        now=$(import -window root rgb:- | md5sum)
        [ "$now" = "$last" ] && return
        last=$now
        return 1
    }
    wait_until 10 painted
    left=10000 top=10000 right=0 bottom=0
    for window in "$form1" "$form2"; do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        [ "$X" -lt "$left" ] && left=$X
        [ "$Y" -lt "$top" ] && top=$Y
        [ $((X + WIDTH)) -gt "$right" ] && right=$((X + WIDTH))
        [ $((Y + HEIGHT)) -gt "$bottom" ] && bottom=$((Y + HEIGHT))
    done
    import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$out"
'
echo "wrote $out"
