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
# The fake second of a run started at fake second $1 at real time $2, at real time $3: the fake
# clock runs on from its start with the real one.
fake_second() { awk -v from="$1" -v start="$2" -v at="$3" 'BEGIN { printf "%.1f\n", from + at - start }'; }
# The quarter-minute mark reached at fake second $1 (a second's grace, as the fake clock starts
# a moment after the real one is read), or "none" where that was over 3 s past the last mark;
# and that second within its minute.
mark_reached() {
    awk -v second="$1" 'BEGIN {
        mark = int((second + 1) / 15) * 15
        if (second - mark > 3) printf "none %04.1f\n", second % 60
        else printf "%02d %04.1f\n", mark % 60, second % 60 }'
}
# The marks a clock started at fake second $1 may end at: any from the first after its start
# up to its limit, 28 s on. Which one depends on when its first tick comes, and on a busy
# machine that can be seconds after its window was seen; the check says which it reached.
marks_due() {
    awk -v start="$1" 'BEGIN {
        for (m = int(start / 15) * 15 + 15; m <= start + 28; m += 15)
            printf "%s%02d", (m > start + 15 ? " " : ""), m % 60
        printf "\n" }'
}

# Starts the clock with its clock set to second $1 of the current minute, exactly, and waits for
# its end, at most until past the mark after the one it is due at; prints its status, the fake
# second at which its window was seen, the mark it ended at and its clock's second then.
run_from_second() {
    local start pid seen status
    start=$(now)
    at_second "$1" "$clock" 2>/dev/null &
    pid=$!
    # Past the mark after the one it is due at; holding none of the test's output open.
    ( sleep 28; kill "$pid" 2>/dev/null ) >/dev/null 2>&1 </dev/null &
    local watchdog=$!
    timeout 28 xdotool search --sync --onlyvisible --pid "$pid" --name '^Form1$' >/dev/null 2>&1
    seen=$(fake_second "$1" "$start" "$(now)")
    wait "$pid"
    status=$?
    pkill -P "$watchdog" 2>/dev/null
    kill "$watchdog" 2>/dev/null
    echo "$status $seen $(mark_reached "$(fake_second "$1" "$start" "$(now)")")"
}

# Eight seconds before each mark, each on its own fake clock, all at once. Whether it ends at
# the mark it was started for depends on how fast it starts: a start slowed down past the mark
# must end at the next one instead, and the check says which.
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
    read -r got seen reached at <<<"$(cat "$results/$second")"
    due=$(marks_due "$second")
    check "started at second $second: ends with status 0" 0 "$got"
    check "started at second $second, shown at $seen: ends itself at a quarter-minute mark ($due; ended at $at)" \
        yes "$([[ " $due " == *" $reached "* ]] && echo yes || echo "no, at the mark of $reached")"
    [ "$reached" = "$mark" ] || echo "     (a slow first tick: it ended at the mark of $reached, not $mark)"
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
ended=$(fake_second 01 "$begun" "$(now)")
check "Exit ends it before the quarter-minute mark (at $ended)" yes \
    "$(awk -v at="$ended" 'BEGIN { print at < 15 ? "yes" : "no" }')"

checks_summary
