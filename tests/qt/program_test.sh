#!/usr/bin/env bash
# The built program on a real X server: started 8 s before a quarter-minute mark, it ends by
# itself at that mark, with status 0; "Exit" clicked with the mouse ends it with status 0.
# Each run's clock is held at its start moment until its window is shown, so that however long
# the start takes, the run has the whole 8 s before its mark. Run under xvfb-run.
set -u
clock=$1
. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
scratch_dir work program


# Started at second $1 of a minute; prints its status, its clock's time at its end and its start
# moment. It is waited for until past the mark after the one it is due at (30 s of its clock),
# so that a missed mark shows as the one it ended at.
run_from_second() {
    local file=$work/clock-$1 moment status
    moment=$(moment_at_second "$1")
    held_start "$file" "$moment" "$clock" 2>"$file.log"
    [ -n "$(shown_window "$held_pid" Form1)" ] || { kill "$held_pid"; echo "no-window"; return; }
    held_release "$file"
    wait_end "$held_pid" 30
    status=$end_status
    echo "$status $(held_now "$file") $moment"
}

# Eight seconds before each mark, each on its own held clock, all at once.
for second in 07 22 37 52; do
    run_from_second "$second" >"$work/result-$second" &
done
wait
for second in 07 22 37 52; do
    read -r status ended moment <"$work/result-$second"
    if [ "$status" = no-window ]; then
        check "started at second $second: its window is shown" yes no
        cat "$work/clock-$second.log"
        continue
    fi
    check_end_at_mark "started at second $second" "$(next_mark "$moment")" "$status" "$ended"
done

# "Exit" ends it. Its clock stays held at second 01, so that only Exit can end it. Alone on the
# screen, so that the click meets its window.
held_start "$work/clock-exit" "$(moment_at_second 01)" "$clock" 2>"$work/exit.log"
pid=$held_pid
window=$(shown_window "$pid" Form1)
check "the clock window appears" yes "$([ -n "$window" ] && echo yes || echo no)"
[ -n "$window" ] && xdotool mousemove --window "$window" 12 8 click 1  # the first item, "Exit"
wait_end "$pid" 60
status=$end_status
check "Exit ends the program with status 0" 0 "$status"
[ "$status" = 0 ] || { echo "--- the clock's error output:"; cat "$work/exit.log"; }

checks_summary
