#!/usr/bin/env bash
# The built program on a real X server: it ends by itself at the quarter-minute mark, and
# "Exit" clicked with the mouse ends it with status 0. Run under xvfb-run.
set -u
clock=$1
. "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"

# libfaketime preloaded into the clock itself, so that $! is the clock and no wrapper stands
# between; real file times, so that fontconfig keeps its caches.
libfaketime=$(dpkg -L libfaketime | grep '/libfaketime\.so\.1$' | head -n 1)
at_second() {  # second of the current minute, command...
    local start
    start="@$(date '+%Y-%m-%d %H:%M'):$1"
    shift
    LD_PRELOAD=$libfaketime FAKETIME=$start NO_FAKE_STAT=1 FAKETIME_DONT_FAKE_MONOTONIC=1 "$@"
}

# Starts the clock with its clock set to second $1 of the current minute; prints its status and
# how many seconds it ran.
run_from_second() {
    local start=$SECONDS
    at_second "$1" timeout 20 "$clock" 2>/dev/null
    local status=$?
    echo "$status $((SECONDS - start))"
}

# Two seconds before each mark, so that a slow start cannot jump over it.
for case in "13 0 4" "28 0 4" "43 0 4" "58 0 4"; do
    read -r second status most <<<"$case"
    read -r got took <<<"$(run_from_second "$second")"
    check "started at second $second: ends with status $status" "$status" "$got"
    check "started at second $second: ends within $most s" yes "$([ "$took" -le "$most" ] && echo yes || echo "no ($took s)")"
done

# Started at second 1, it would run 14 s; "Exit" ends it at once.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
at_second 01 "$clock" 2>"$errors" &
pid=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
check "the clock window appears" yes "$([ -n "$window" ] && echo yes || echo no)"
if [ -n "$window" ]; then
    xdotool mousemove --window "$window" 12 8 click 1  # the first menu item, "Exit"
fi
start=$SECONDS
timeout 5 tail --pid=$pid -f /dev/null
wait $pid
status=$?
check "Exit ends the program with status 0" 0 $status
[ "$status" = 0 ] || { echo "--- the clock's error output:"; cat "$errors"; }
check "Exit ends it at once" yes "$([ $((SECONDS - start)) -le 2 ] && echo yes || echo no)"

checks_summary
