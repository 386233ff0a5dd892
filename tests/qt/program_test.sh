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

now() { date +%s.%N; }
# The quarter-minute mark that a run started at fake second $1 had reached when it ended, real
# times $2 to $3: the fake clock runs on from its start with the real one. A second's grace, as
# the fake clock starts a moment after the real one is read.
mark_reached() {
    awk -v from="$1" -v start="$2" -v end="$3" 'BEGIN {
        second = from + end - start
        printf "%02d %04.1f\n", int((second + 1) / 15) * 15 % 60, second % 60 }'
}

# Starts the clock with its clock set to second $1 of the current minute, exactly, and waits for
# its end, at most until past the mark after the one it is due at; prints its status, the mark
# it ended at and its clock's second then.
run_from_second() {
    local start status
    start=$(now)
    at_second "$1" timeout 28 "$clock" 2>/dev/null
    status=$?
    echo "$status $(mark_reached "$1" "$start" "$(now)")"
}

# Eight seconds before each mark, so that a start slowed down by a busy machine still shows the
# mark's second; each on its own fake clock, all at once.
cases=("07 15" "22 30" "37 45" "52 00")
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
errors=$results/errors
for case in "${cases[@]}"; do
    read -r second _ <<<"$case"
    run_from_second "$second" >"$results/$second" &
done
wait
for case in "${cases[@]}"; do
    read -r second mark <<<"$case"
    read -r got reached at <<<"$(cat "$results/$second")"
    check "started at second $second: ends with status 0" 0 "$got"
    check "started at second $second: ends itself at the mark of second $mark (ended at $at)" \
        "$mark" "$reached"
done

# Started at second 1, it would run 14 s; "Exit" ends it at once. Alone on the screen, so that
# the click meets its window.
begun=$(now)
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
read -r reached at <<<"$(mark_reached 01 "$begun" "$(now)")"
check "Exit ends it before the quarter-minute mark (at $at)" 00 "$reached"

checks_summary
