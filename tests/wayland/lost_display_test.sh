#!/usr/bin/env bash
# The display ends under the running clock, with the About window open: the X server it runs on,
# or the Wayland compositor. Either way the clock says so in one line on standard error and
# exits with status 1, at once: no abort, no core dump, nothing left running.
set -u
clock=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../kit.sh"
scratch_dir work lost-display
a11y_session || { check "the accessibility bus starts" yes no; checks_summary; exit; }

# name | how the display starts | how it ends | the line on standard error
cases=(
    "the X server|start_x|kill_x|The X11 connection broke (error 1). Did the X11 server die?"
    "the Wayland compositor|start_weston|stop_weston|The Wayland connection broke. Did the Wayland compositor die?"
)
start_x() {
    start_xvfb || return 1
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
}
kill_x() { kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null; }

for case in "${cases[@]}"; do
    IFS='|' read -r name start end line <<<"$case"
    "$start" >"$work/start.log" 2>&1
    check "$name starts" 0 "$?"
    # Held at second 01, so that only the end of its display ends it.
    date -d "@$(moment_at_second 01)" '+%F %T' >"$work/clock"
    # shellcheck disable=SC2046  # the environment is a list of words
    (cd "$work" && ulimit -c unlimited && exec env \
        $(faked_env "$work/clock") "$clock" >"$work/out" 2>"$work/err") &
    pid=$!
    check "$name: the clock window is shown, and About chosen" yes "$(yes_no a11y act Form1 About Press)"
    check "$name: the About window is shown" yes "$(yes_no a11y joined About)"
    "$end"
    wait_end "$pid" 10
    check "$name ends under it: it exits with status 1" 1 "$end_status"
    check "$name: standard error says so in one line" "$line" "$(cat "$work/err")"
    check "$name: nothing on standard output" "" "$(cat "$work/out")"
    check "$name: no core dump" "" "$(cd "$work" && ls core* 2>/dev/null)"
    rm -f "$work"/core*
done

checks_summary
