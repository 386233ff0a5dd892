#!/usr/bin/env bash
# A start-up failure on Wayland: an error no handler traps while the clock builds its window
# (planted by a preloaded library). The clock reports it in its message box, and once that is
# closed it ends with status 1, before Qt's teardown, on each of Qt's Wayland platforms.
#   failure_test.sh CLOCK FAILING_TEXT_BOX_LIBRARY EXIT_WATCH_LIBRARY
set -u
clock=$(realpath "$1")
failing=$(realpath "$2")
exit_watch=$(realpath "$3")
. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
scratch_dir work failure
{ a11y_session && start_weston; } >"$work/start.log" 2>&1
check "weston and the accessibility bus start" 0 $?

report="Run-time error 0x8000FFFF Object: Form1 Interface: Window"
# The message box's text, as assistive technology reads it.
box_text() { a11y describe Clock 2>/dev/null | awk -F'\t' '$1 == "label" { print $2; exit }'; }
for platform in wayland wayland-egl; do
    # Held at second 01, so that no mark could end it.
    held_start "$work/clock" "$(moment_at_second 01)" env QT_QPA_PLATFORM="$platform" \
        LD_PRELOAD="$libfaketime $failing $exit_watch" "$clock" >"$work/out" 2>"$work/err"
    pid=$held_pid
    check "$platform: the clock reports the error in its message box" yes \
        "$(yes_no wait_until 60 prints "$report" box_text)"
    check "$platform: its OK closes the box" yes "$(yes_no a11y act Clock OK Press)"
    wait_end "$pid" 60
    check "$platform: then the clock ends with status 1" 1 "$end_status"
    check "$platform: before Qt's teardown: no exit handler ran" 0 \
        "$(grep -c '^clock: exit handlers ran$' "$work/err")"
    check "$platform: nothing on standard output" "" "$(cat "$work/out")"
    [ "$end_status" = 1 ] || cat "$work/err"
done

checks_summary
