#!/usr/bin/env bash
# The built program on a real X server: started before a quarter-minute mark, it ends by itself
# at that mark, with status 0; "Exit" clicked with the mouse ends it with status 0. Each run's
# clock is held (libfaketime): at its start until its window is shown, then stepped to the
# moments around the mark, so that no verdict depends on how fast the machine is. The time it
# shows is read through the accessibility bus. Runs on an X server of its own.
set -u
clock=$1
. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
scratch_dir work program
display_session || exit 1

shown_time() { shown_text Form1 Time; }

# Before each mark of a minute, each on its own held clock.
for second in 07 22 37 52; do
    moment=$(moment_at_second "$second")
    held_start "$work/clock-$second" "$moment" "$clock" 2>"$work/$second.log"
    if [ -z "$(shown_window "$held_pid" Form1)" ]; then
        check "started at second $second: its window is shown" yes no
        kill "$held_pid"
        cat "$work/$second.log"
        continue
    fi
    check_stop_at_mark "started at second $second" "$held_pid" "$work/clock-$second" \
        "$(next_mark "$moment")" shown_time
    [ "$end_status" = 0 ] || cat "$work/$second.log"
done

# Held where the C library's and Windows' runtimes once gave up: the last seconds of 1969, up to
# its end at the first second of 1970; and of 3000, up to 3001.
for moment in -8 32535215992; do
    year=$(date -d "@$moment" +%Y)
    held_start "$work/clock-$year" "$moment" "$clock" 2>"$work/$year.log"
    if [ -z "$(shown_window "$held_pid" Form1)" ]; then
        check "held in $year: its window is shown" yes no
        kill "$held_pid"
        continue
    fi
    date=$(date -d "@$moment" +%d.%m.%y)
    wait_until 60 prints "$date" shown_text Form1 Date
    check "held at $(date -d "@$moment" '+%F %T'): its date field" "$date" \
        "$(shown_text Form1 Date)"
    check_stop_at_mark "held at $(date -d "@$moment" '+%F %T')" "$held_pid" "$work/clock-$year" \
        "$(next_mark "$moment")" shown_time
    [ "$end_status" = 0 ] || cat "$work/$year.log"
done

# "Exit" ends it. Its clock stays held at second 01, so that only Exit can end it.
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
