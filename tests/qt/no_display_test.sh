#!/usr/bin/env bash
# The program with no display to open: one line on standard error that says so, and status 1
# (no abort, no core dump). With a platform the user chose, Qt's own words pass through.
set -u
clock=$(realpath "$1")
. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
scratch_dir work no-display
chmod 700 "$work"

# An X display number with no server behind it.
number=999
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done

# name | environment (unset first, then set) | the first line of standard error | how many lines
cases=(
    "nothing set|-u DISPLAY -u WAYLAND_DISPLAY|clock: no display to show its window on (neither DISPLAY nor WAYLAND_DISPLAY is set)|1"
    "an X display that cannot be opened|-u WAYLAND_DISPLAY DISPLAY=:$number|clock: no display to show its window on (cannot open DISPLAY=\":$number\")|1"
    "a Wayland display that cannot be opened|-u DISPLAY WAYLAND_DISPLAY=clock-none XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR=$work|clock: no display to show its window on (cannot open WAYLAND_DISPLAY=\"clock-none\")|1"
    "the user's own platform|-u WAYLAND_DISPLAY DISPLAY=:$number QT_QPA_PLATFORM=xcb|qt.qpa.xcb: could not connect to display :$number|more"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name environment first lines <<<"$case"
    # shellcheck disable=SC2086  # the environment is a list of words
    (cd "$work" && ulimit -c unlimited && exec env -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
        $environment timeout 20 "$clock" >"$work/out" 2>"$work/err")
    status=$?
    check "$name: exits with status 1" 1 "$status"
    check "$name: writes nothing on standard output" "" "$(cat "$work/out")"
    check "$name: standard error says" "$first" "$(head -n 1 "$work/err")"
    count=$(wc -l <"$work/err")
    [ "$lines" = more ] && [ "$count" -gt 1 ] && count=more
    check "$name: lines on standard error" "$lines" "$count"
    check "$name: leaves no core dump" "" "$(cd "$work" && ls core* 2>/dev/null)"
done

checks_summary
