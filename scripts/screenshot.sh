#!/usr/bin/env bash
# Takes the README's screenshot: both windows of the real program on a virtual X display with
# a window manager, so they have their frames. Writes docs/clock.png.
set -euo pipefail
cd "$(dirname "$0")/.."
clock=${1:-build/default/app/clock}
out=${2:-docs/clock.png}
mkdir -p "$(dirname "$out")"
export clock out
xvfb-run -a -s "-screen 0 560x320x24 -dpi 96" bash -c '
    openbox >/dev/null 2>&1 &
    sleep 0.5
    # Started at second 1 of a minute, so it runs long enough to be photographed.
    NO_FAKE_STAT=1 FAKETIME_DONT_FAKE_MONOTONIC=1 faketime "$(date "+%Y-%m-%d %H:%M"):01" "$clock" 2>/dev/null &
    pid=$!
    form1=$(xdotool search --sync --onlyvisible --name "^Form1$" | head -n 1)
    xdotool windowmove "$form1" 20 40
    xdotool mousemove --window "$form1" 48 8 click 1  # "About"
    form2=$(xdotool search --sync --onlyvisible --name "^About$" | head -n 1)
    xdotool windowmove "$form2" 230 90
    sleep 0.6
    import -window root "$out"
    kill $pid
'
echo "wrote $out"
