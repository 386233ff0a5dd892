#!/usr/bin/env bash
# End-to-end tests of the built clock, used as a person would: on an X server (Xvfb) with a
# window manager (openbox), the mouse (xdotool) clicks its menu items and its label, and the
# frames' close command (wmctrl -c) closes its windows. What the windows show is read from
# outside: texts through the accessibility bus (a11y.py), pixels from screenshots.
#
#   e2e.sh SCENARIO CLOCK    SCENARIO: window, about, frame-close, exit or quarter
#
# With CLOCK_SAVE_SCREENSHOTS=1, "window" and "about" also save docs/clock-window.png and
# docs/about-window.png.
set -u
scenario=$1
clock=$2
here=$(cd "$(dirname "$0")" && pwd)

wait_until() {  # seconds, command...: polls the command until it succeeds
    local deadline=$((SECONDS + $1)); shift
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.05
    done
}

# Each run gets its own X server, session bus (and so accessibility bus) and home. Xvfb picks a
# free display itself (-displayfd): parallel runs of xvfb-run -a can pick the same one.
if [ -z "${CLOCK_E2E_WORK:-}" ]; then
    work=$(mktemp -d /tmp/clock-e2e.XXXXXX)
    mkdir -m 700 "$work/run"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    if wait_until 10 [ -s "$work/display" ]; then
        DISPLAY=:$(cat "$work/display") HOME=$work XDG_RUNTIME_DIR=$work/run CLOCK_E2E_WORK=$work \
            dbus-run-session -- bash "$0" "$@"
        status=$?
    else
        echo "Xvfb did not start:"; cat "$work/xvfb.log"
        status=1
    fi
    kill $xvfb; wait $xvfb
    rm -rf "$work"
    exit $status
fi
work=$CLOCK_E2E_WORK

credit="Программа часы создана Тальверином"
short_credit="Программа часы"
# Half an hour off UTC, so that a clock read in UTC, or in whole hours, shows.
zone=CLK-5:30
libfaketime=$(dpkg -L libfaketime | grep '/libfaketime\.so\.1$' | head -n 1)

. "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
yes_no() { "$@" && echo yes || echo no; }

pid=
# openbox runs its --startup command once it has taken over the screen.
openbox --sm-disable --startup "touch $work/openbox-ready" >"$work/openbox.log" 2>&1 &
openbox=$!
finish() {
    [ -n "$pid" ] && running && kill "$pid"
    kill "$openbox" 2>/dev/null
    if [ "$failures" -gt 0 ]; then
        for log in clock openbox; do
            [ -s "$work/$log.log" ] && { echo "--- $log's error output:"; cat "$work/$log.log"; }
        done
    fi
    checks_summary
}
check "openbox manages the screen" yes "$(yes_no wait_until 10 [ -e "$work/openbox-ready" ])"
check "the accessibility bus starts" yes "$(yes_no /usr/bin/python3 "$here/a11y.py" start)"

# Starts the clock with its clock set back so that it reads second $1 of a minute exactly, at
# its start: the run lasts until the next quarter-minute mark, and the system clock less
# $offset seconds (with a fraction) is what it shows.
start_clock() {
    offset=$(date +%s.%N | awk -v second="$1" '{ printf "%.3f", ($1 - second) % 60 }')
    TZ=$zone LD_PRELOAD=$libfaketime FAKETIME="-$offset" FAKETIME_DONT_FAKE_MONOTONIC=1 \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$clock" 2>>"$work/clock.log" &
    pid=$!
}
clock_second() { date +%s.%N | awk -v offset="$offset" '{ print int(($1 - offset) % 60) }'; }
reaped=
running() { [ -z "$reaped" ] && kill -0 "$pid" 2>/dev/null; }
stopped() { ! running; }
# Waits at most $1 s for the program to end; sets status to its exit status, or "running".
wait_end() {
    if wait_until "$1" stopped; then
        wait "$pid"; status=$?; reaped=yes
    else
        status=running
    fi
}

# The program's shown windows of that title, as the window manager lists them.
windows() {
    wmctrl -l -p | awk -v pid="$pid" -v title="$1" '
        $3 == pid { t = $0; for (i = 0; i < 4; i++) sub(/^[^ ]+ +/, "", t); if (t == title) print $1 }'
}
count() { windows "$1" | wc -l | tr -d ' '; }
managed_windows() { wmctrl -l | wc -l | tr -d ' '; }
none() { [ "$(count "$1")" = 0 ]; }
window_id() {  # waits for a shown window of that title
    timeout 10 xdotool search --sync --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null |
        head -n 1
}
same_window() { [ $(( $(windows "$1" | head -n 1) )) -eq $(( $2 )) ]; }

dump() { /usr/bin/python3 "$here/a11y.py" dump "$1"; }
# The element of window $1 with role $2 and name $3: "x y width height" in the window.
element() { dump "$1" | awk -F'\t' -v role="$2" -v name="$3" '$1 == role && $2 == name { print $4, $5, $6, $7; exit }'; }
click() {  # window, role, name: clicks the middle of that element
    local x y w h
    read -r x y w h <<<"$(element "$@")"
    [ -n "$h" ] || { echo "     no $2 '$3' in $1"; return 1; }
    xdotool mousemove --window $(( $(windows "$1" | head -n 1) )) $((x + w / 2)) $((y + h / 2)) click 1
}
credit_line() {  # the About window's upper label
    dump About | awk -F'\t' '$1 == "label" { print $5 "\t" $2 }' | sort -n | head -n 1 | cut -f 2
}
shows_credit() { [ "$(credit_line)" = "$1" ]; }
frame_extents() {  # left right top bottom of the openbox frame
    xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p'
}
client_size() { xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
# Saves the window with its frame as a picture, when asked to.
save_screenshot() {  # window, file
    [ "${CLOCK_SAVE_SCREENSHOTS:-}" = 1 ] || return 0
    local left right top bottom x y w h
    read -r left right top bottom <<<"$(frame_extents "$1")"
    read -r x y w h <<<"$(xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 }
        /Absolute upper-left Y:/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')"
    import -window root -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" \
        +repage "$here/../../docs/$2"
    echo "     saved docs/$2"
}
open_about() {
    click Form1 "menu item" About && about=$(window_id About)
    check "About opens the About window" yes "$(yes_no [ -n "$about" ])"
    [ -n "$about" ] || { finish; exit; }
}
# Closing or Exit must act before the quarter-minute mark, or the program's own end hides theirs.
check_before_mark() {
    check "$1 (before the quarter-minute mark)" yes "$(yes_no [ "$(clock_second)" -lt 14 ])"
}

# Every scenario starts just after a mark and has 14 s before the next; the quarter-minute
# scenario then waits for it.
start_clock 1
form1=$(window_id Form1)
check "the clock window Form1 appears" yes "$(yes_no [ -n "$form1" ])"
[ -n "$form1" ] || { finish; exit; }

case $scenario in
window)
    check "the window manager lists one window Form1" 1 "$(count Form1)"
    read -r left right top bottom <<<"$(frame_extents "$form1")"
    check "openbox frames it with a title bar" yes "$(yes_no [ "${top:-0}" -gt 0 ])"
    menu=$(dump Form1 | awk -F'\t' '$1 == "menu bar" { print $4, $5, $6, $7 }')
    read -r _ menu_y _ menu_h <<<"$menu"
    check "its menu bar has the items Exit and About" "Exit About" \
        "$(dump Form1 | awk -F'\t' '$1 == "menu item" { printf "%s%s", sep, $2; sep = " " }')"
    client=$(dump Form1 | awk -F'\t' '$1 == "filler" { print $4, $5, $6, $7; exit }')
    read -r _ client_y client_w client_h <<<"$client"
    check "the client area below the menu bar is 180x120" "180x120 $((menu_y + menu_h))" \
        "${client_w}x$client_h $client_y"
    check "the window is the menu bar and the client area" "180x$((120 + menu_h))" "$(client_size "$form1")"
    wm_class=$(grep '^StartupWMClass=' "$here"/../../resources/linux/*.desktop | cut -d= -f2)
    check "its WM_CLASS is the desktop entry's StartupWMClass" "\"$wm_class\", \"$wm_class\"" \
        "$(xprop -id "$form1" WM_CLASS | sed 's/.* = //')"

    TZ=$zone /usr/bin/python3 "$here/a11y.py" clock "$offset"
    check "Form1 shows the system clock's local date and time, and moves on" 0 $?
    # The texts are really drawn: each field holds more shades than its background and border.
    import -window "$form1" "$work/form1.png"
    while read -r text x y w h; do
        shades=$(convert "$work/form1.png" -crop "$((w - 6))x$((h - 6))+$((x + 3))+$((y + 3))" \
            +repage -format %k info:)
        check "the field showing $text has text drawn in it" yes "$(yes_no [ "$shades" -gt 4 ])"
    done <<<"$(dump Form1 | awk -F'\t' '$1 == "text" { print $3, $4, $5, $6, $7 }')"
    save_screenshot "$form1" clock-window.png
    ;;
about)
    open_about
    check "its title is About" About "$(xdotool getwindowname "$about")"
    check "its client area is 296x154" 296x154 "$(client_size "$about")"
    check "it shows the full credit line" "$credit" "$(credit_line)"
    check "it shows the version" yes "$(yes_no [ -n "$(element About label "Версия 1.1")" ])"
    read -r x y w h <<<"$(element About image "")"
    check "it shows a 60x70 picture" 60x70 "${w}x$h"
    shades=$(import -window "$about" -crop "60x70+$x+$y" +repage -format %k info:)
    check "the picture is drawn" yes "$(yes_no [ "${shades:-0}" -gt 16 ])"
    save_screenshot "$about" about-window.png

    click About label "$credit"
    check "a click on the credit line shortens it" yes "$(yes_no wait_until 5 shows_credit "$short_credit")"
    click Form1 "menu item" About
    # Nothing to wait for if all is right: watch a moment for a second window.
    deadline=$((SECONDS + 1))
    while [ "$(count About)" -le 1 ] && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
    check "About again while it is open: still one About window" 1 "$(count About)"
    check "it is the same window" yes "$(yes_no same_window About "$about")"
    check "it keeps the shortened credit line" "$short_credit" "$(credit_line)"

    wmctrl -i -c "$about"
    check "closing About through its frame closes it" yes "$(yes_no wait_until 5 none About)"
    check "Form1 stays" 1 "$(count Form1)"
    check "the program goes on" yes "$(yes_no running)"
    open_about
    check "About after closing it: one About window" 1 "$(count About)"
    check "it is built anew with the full credit line" "$credit" "$(credit_line)"
    check_before_mark "all of this happened"
    ;;
frame-close)
    open_about
    wmctrl -i -c "$form1"
    check "closing Form1 through its frame closes it" yes "$(yes_no wait_until 5 none Form1)"
    check "the About window stays" 1 "$(count About)"
    check "the program goes on" yes "$(yes_no running)"
    click About label "$credit"
    check "the About window still reacts to a click" yes "$(yes_no wait_until 5 shows_credit "$short_credit")"
    check_before_mark "About is closed"
    wmctrl -i -c "$about"
    wait_end 5
    check "closing the About window then ends the program with status 0" 0 "$status"
    check_before_mark "it ended"
    ;;
exit)
    open_about
    check_before_mark "Exit is clicked"
    click Form1 "menu item" Exit
    wait_end 5
    check "Exit with both windows open ends the program with status 0" 0 "$status"
    check_before_mark "it ended"
    check "both windows are gone" 0 "$(managed_windows)"
    ;;
quarter)
    open_about
    check "the program still runs at second $(clock_second)" yes "$(yes_no running)"
    check "the About window is open before the mark" "1 yes" \
        "$(count About) $(yes_no [ "$(clock_second)" -lt 15 ])"
    # Past the following mark too, so that a missed mark shows as the one it ended at.
    wait_end 30
    second=$(clock_second)
    check "at the quarter-minute mark the program ends itself with status 0" 0 "$status"
    check "it ends at the mark of second 15 (it ended at second $second)" 15 "$((second / 15 * 15))"
    check "it ends at once there" yes "$(yes_no [ "$second" -le 17 ])"
    check "both windows are gone" 0 "$(managed_windows)"
    ;;
*)
    check "scenario is known" "window, about, frame-close, exit or quarter" "$scenario"
    ;;
esac

finish
