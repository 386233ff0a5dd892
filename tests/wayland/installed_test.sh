#!/usr/bin/env bash
# The installed program on Wayland, as a GNOME or Plasma session starts it: a session of type
# wayland, a compositor (weston, headless) and no X display, the platform left to Qt. Started 3 s
# before a quarter-minute mark on a clock held until its window is shown, it shows the held time
# and ends itself at that mark with status 0, judged on the stepped held clock.
#   installed_test.sh [PROGRAM]   /usr/bin/clock, or the program of an unpacked package or a build
set -u
program=${1:-/usr/bin/clock}
. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
scratch_dir work installed-wayland
a11y_session && start_weston
check "weston and the accessibility bus start" 0 $?
unset QT_QPA_PLATFORM
export XDG_SESSION_TYPE=wayland

moment=$(moment_at_second 12)
held_start "$work/clock" "$moment" "$program" 2>"$work/run.log"
window=$(weston_window "$held_pid" Form1)
check "weston shows its window Form1" yes "$(yes_no [ -n "$window" ])"
[ -n "$window" ] || { cat "$work/run.log"; checks_summary; exit; }
check "its window joins the accessibility bus" yes \
    "$(yes_no a11y joined Form1)"
wait_until 60 prints "$(date -d "@$moment" +%T)" shown_text Form1 Time
check "it shows the held time" "$(date -d "@$moment" +%T)" "$(shown_text Form1 Time)"
check_stop_at_mark "on Wayland, left alone" "$held_pid" "$work/clock" "$(next_mark "$moment")" shown_text Form1 Time
[ "${end_status:-}" = 0 ] || cat "$work/run.log"

checks_summary
