#!/usr/bin/env bash
# The display ends under the running clock, with the About window open: the X server it runs on,
# or the Wayland compositor.
# - Either way the clock says so in one line on standard error and exits with status 1, at once:
#   no abort, no core dump, nothing left running.
# - The clock's handler of Qt's report, fed it by a probe from two threads at once, as Qt's
#   Wayland client can report it (where Qt would print its own line and end the program).
#   lost_display_test.sh CLOCK PROBE
set -u
clock=$(realpath "$1")
probe=$(realpath "$2")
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

# What the probe's two threads report, as Qt words it | the probe's status | its standard error,
# where TEXT stands for the report.
# One line and status 1: the first report ends the program, with no destructors run, and the
# second waits for the end. Any other warning goes out as it came, and the program goes on.
reports=(
    "The Wayland connection broke. Did the Wayland compositor die?|1|TEXT"
    "The Wayland connection experienced a fatal error: Broken pipe|1|TEXT"
    "The X11 connection broke (error 1). Did the X11 server die?|1|TEXT"
    "The X11 connection broke: I/O error (code 1)|1|TEXT"
    "QWidget: a warning of another kind|0|TEXT\nTEXT\nprobe: main went on\nprobe: destructors ran"
)
for report in "${reports[@]}"; do
    IFS='|' read -r text want_status want_err <<<"$report"
    printf '%b\n' "${want_err//TEXT/$text}" >"$work/want.err"
    # A race shows only now and then: a few runs each, and every way they ended.
    verdicts=
    for ((run = 0; run < 20; run++)); do
        QT_QPA_PLATFORM=offscreen "$probe" "$text" >"$work/probe.out" 2>"$work/probe.err" &
        wait_end $! 10
        verdict="status $end_status"
        cmp -s "$work/want.err" "$work/probe.err" ||
            verdict+=", standard error: $(tr '\n' '|' <"$work/probe.err")"
        verdicts+=$verdict$'\n'
    done
    check "the handler, told '$text' by two threads at once: status $want_status, and its lines alone" \
        "status $want_status" "$(printf '%s' "$verdicts" | sort -u)"
done

checks_summary
