#!/usr/bin/env bash
# The sanitizer build's leak check on Wayland, where the program ends before Qt's teardown: a
# block leaked inside the clock (planted by a preloaded library) fails the run that ends with
# Exit; without it, the same run ends with status 0.
#   leak_test.sh CLOCK PLANTED_LEAK_LIBRARY
set -u
clock=$(realpath "$1")
planted=$(realpath "$2")
. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
scratch_dir work leak
{ a11y_session && start_weston; } >"$work/start.log" 2>&1
check "weston and the accessibility bus start" 0 $?

# name | what is preloaded beside libfaketime | its status | what the leak check reports
cases=(
    "nothing planted||0|nothing"
    "a leak planted|$planted|not 0|a leak"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name plant want_status want_report <<<"$case"
    # Held at second 01, so that only Exit ends it.
    (cd "$work" && ulimit -c 0 && held_start "$work/clock" "$(moment_at_second 01)" \
        env LD_PRELOAD="$libfaketime $plant" "$clock" 2>"$work/err" && wait "$held_pid") &
    pid=$!
    check "$name: the clock window is shown, and Exit chosen" yes "$(yes_no a11y act Form1 Exit Press)"
    wait_end "$pid" 60
    status=$end_status
    [ "$status" != 0 ] && [ "$status" != running ] && status="not 0"
    check "$name: its status" "$want_status" "$status"
    check "$name: what the leak check reports" "$want_report" \
        "$(grep -q 'ERROR: LeakSanitizer: detected memory leaks' "$work/err" && echo "a leak" || echo nothing)"
    if [ "$want_report" = "a leak" ]; then
        check "$name: the leak reported is the planted block" yes \
            "$(yes_no grep -q 'in plantLeak' "$work/err")"
    fi
    [ "$status" = "$want_status" ] || cat "$work/err"
done

checks_summary
