#!/usr/bin/env bash
# The installed program, as its package's own test runs it, on an X server of its own: started
# before a quarter-minute mark on a held clock, it ends itself at that mark with status 0; with
# no display it says so in one line and exits with status 1; its manual page renders.
#   installed_test.sh [PROGRAM [MANUAL]]   /usr/bin/clock and "clock" (man's own lookup), or a
#                                          program and a manual page file of an unpacked package
set -u
program=${1:-/usr/bin/clock}
manual=${2:-clock}
. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
scratch_dir work installed
display_session || exit 1

moment=$(moment_at_second 12)
held_start "$work/clock" "$moment" "$program" 2>"$work/run.log"
window=$(shown_window "$held_pid" Form1)
check "its window Form1 is shown" yes "$([ -n "$window" ] && echo yes || echo no)"
shown_time() { shown_text Form1 Time; }
check_stop_at_mark "left alone" "$held_pid" "$work/clock" "$(next_mark "$moment")" shown_time
[ "$end_status" = 0 ] || cat "$work/run.log"

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$program" 2>"$work/run.log"
check "with no display it exits with status 1 and one line" "1 1" "$? $(wc -l <"$work/run.log")"

# man's own lookup for a name, or the file itself for a path.
[[ "$manual" == */* ]] && lookup=-l || lookup=
# shellcheck disable=SC2086  # no option at all for a name
MANWIDTH=80 man $lookup "$manual" >"$work/manual" 2>"$work/manual.log"
check "its manual page renders" 0 "$?"
check "its manual page names the program" yes \
    "$(grep -qE '^ +clock - ' "$work/manual" && echo yes || { cat "$work/manual.log"; echo no; })"

checks_summary
