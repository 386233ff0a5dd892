#!/usr/bin/env bash
# Builds the clock and starts it. With no display, it runs on a virtual X display and saves a
# screenshot instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh run
cmake --preset default -DCLOCK_TESTS=OFF >/dev/null
cmake --build --preset default -j "$(nproc)" --target clock
clock=build/default/app/clock
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)  # Qt wants one, private to the user
    export XDG_RUNTIME_DIR
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$clock"
fi

echo "No display: running the clock on a virtual X display (Xvfb)."
shot=${CLOCK_SCREENSHOT:-$PWD/build/clock-screenshot.png}
export shot clock
xvfb-run -a -s "-screen 0 640x480x24" bash -c '
    "$clock" &
    pid=$!
    sleep 1
    import -window root "$shot"
    echo "Screenshot of the running clock: $shot"
    wait $pid
    echo "The clock ended by itself with status $?."
'
