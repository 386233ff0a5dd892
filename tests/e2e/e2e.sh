#!/usr/bin/env bash
# End-to-end tests of the built clock, used as a person would: on an X server (Xvfb) with a
# window manager (openbox), the mouse (xdotool) clicks its menu items and its label, and the
# frames' close command (wmctrl -c) closes its windows. What the windows show is read from
# outside: texts through the accessibility bus (a11y.py), pixels from screenshots.
#
#   e2e.sh SCENARIO CLOCK    SCENARIO: window, about, about-reopen, frame-close, exit, quarter,
#                            names, updates, selection, about-access, keyboard-f10,
#                            keyboard-alt, orca-about or locale-ja
#
# With CLOCK_SAVE_SCREENSHOTS=1, "window" and "about" also save docs/clock-window.png and
# docs/about-window.png.
set -u
scenario=$1
clock=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../kit.sh"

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

# Starts the clock at the moment $1 (seconds since the epoch) with its clock held there until
# its window Form1 is shown, however long the start takes.
start_clock_at() {
    TZ=$zone held_start "$work/faketime" "$1" env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$clock" \
        2>>"$work/clock.log"
    pid=$held_pid
    form1=$(window_id Form1 60)
    check "the clock window Form1 appears at $(TZ=$zone date -d "@$1" +%T)" yes "$(yes_no [ -n "$form1" ])"
    [ -n "$form1" ] || { finish; exit; }
    # And is there for assistive technology, which every scenario reads it through.
    check "Form1 joins the accessibility bus" yes "$(yes_no /usr/bin/python3 "$here/a11y.py" joined Form1)"
}
# From now on the clock runs on from its start moment: the system clock less $offset seconds
# is what it shows.
release_clock() {
    held_release "$work/faketime"
    offset=$(awk '{ printf "%.6f", -$1 }' "$work/faketime.offset")
}
clock_second() { held_now "$work/faketime" | awk '{ print int($1 % 60) }'; }
reaped=
running() { [ -z "$reaped" ] && kill -0 "$pid" 2>/dev/null; }
# Waits at most $1 s for the program to end; sets status to its exit status, or "running".
program_end() { wait_end "$pid" "$1"; status=$end_status; reaped=yes; }

# The program's shown windows of that title, as the window manager lists them.
windows() {
    wmctrl -l -p | awk -v pid="$pid" -v title="$1" '
        $3 == pid { t = $0; for (i = 0; i < 4; i++) sub(/^[^ ]+ +/, "", t); if (t == title) print $1 }'
}
count() { windows "$1" | wc -l | tr -d ' '; }
managed_windows() { wmctrl -l | wc -l | tr -d ' '; }
none() { [ "$(count "$1")" = 0 ]; }
window_id() { shown_window "$pid" "$1" "${2:-10}"; }  # waits, 10 s or $2, for a shown window of that title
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
# A scenario that lets the clock run must be done before the quarter-minute mark ends it.
check_before_mark() {
    check "$1 (before the quarter-minute mark)" yes "$(yes_no [ "$(clock_second)" -lt 14 ])"
}

describe() { /usr/bin/python3 "$here/a11y.py" describe "$1"; }
# The field of window $1 with role $2 and name $3, as describe gives it: column $4.
described() { describe "$1" | awk -F'\t' -v role="$2" -v name="$3" -v col="$4" '$1 == role && $2 == name { print $col; exit }'; }
# The share, in per cent, of a window's element's pixels in a highlight's blue (Qt's default
# highlight is #308cc6; the menu bar around it is grey, its text black).
blue_share() {  # window id, role, name
    local x y w h
    read -r x y w h <<<"$(element Form1 "$2" "$3")"
    [ -n "$h" ] || { echo 0; return; }
    import -window "$1" -crop "${w}x$h+$x+$y" +repage -depth 8 txt:- 2>/dev/null | awk -F'[(),]' '
        NR > 1 { n++; if ($5 - $3 > 80) blue++ } END { print n ? int(100 * blue / n) : 0 }'
}
press() { xdotool key --window "$form1" --clearmodifiers "$@"; }
# Waits a while at most: a window that has gone never becomes active.
activate_form1() {
    timeout 5 xdotool windowactivate --sync "$form1" 2>/dev/null ||
        timeout 5 xdotool windowfocus --sync "$form1" 2>/dev/null
}
# A clock that ends in the middle of a scenario stops it, rather than leave it waiting on
# windows that are gone.
still_running() {
    running && return 0
    check "the clock still runs after: $1" yes no
    finish
    exit
}

# Every scenario but the quarter-minute one starts at second 01 of a minute. Only those that
# watch the time pass let the clock run, and have the 14 s to the next mark; the others keep it
# held at its start, so that only what they do can end the program, however long their steps
# take. Those that read the texts start at a moment of a fixed day.
case $scenario in
locale-ja)  # hour, minute and second each followed by its own word: "%H時%M分%S秒"
    LC_ALL=ja_JP.UTF-8 start_clock_at "$(TZ=$zone date -d '2026-12-18 10:20:01' +%s)" ;;
names | updates | selection | about-access | keyboard-* | orca-*)
    start_clock_at "$(TZ=$zone date -d '2026-12-18 10:20:01' +%s)" ;;
quarter)  # 3 s before the mark, on a clock held until About is open
    start_clock_at $(( $(date +%s) / 60 * 60 + 12 )) ;;
*)
    start_clock_at $(( $(date +%s) / 60 * 60 + 1 )) ;;
esac
case $scenario in
window | updates | selection) release_clock ;;
esac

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
    ;;
about-reopen)
    # A run of its own, so that a slow machine still has the time before the mark for it.
    open_about
    click About label "$credit"
    check "a click on the credit line shortens it" yes "$(yes_no wait_until 5 shows_credit "$short_credit")"
    wmctrl -i -c "$about"
    check "closing About through its frame closes it" yes "$(yes_no wait_until 5 none About)"
    check "Form1 stays" 1 "$(count Form1)"
    check "the program goes on" yes "$(yes_no running)"
    open_about
    check "About after closing it: one About window" 1 "$(count About)"
    check "it is built anew with the full credit line" "$credit" "$(credit_line)"
    ;;
frame-close)
    open_about
    wmctrl -i -c "$form1"
    check "closing Form1 through its frame closes it" yes "$(yes_no wait_until 5 none Form1)"
    check "the About window stays" 1 "$(count About)"
    check "the program goes on" yes "$(yes_no running)"
    click About label "$credit"
    check "the About window still reacts to a click" yes "$(yes_no wait_until 5 shows_credit "$short_credit")"
    wmctrl -i -c "$about"
    program_end 5
    check "closing the About window then ends the program with status 0" 0 "$status"
    ;;
exit)
    open_about
    click Form1 "menu item" Exit
    program_end 5
    check "Exit with both windows open ends the program with status 0" 0 "$status"
    check "both windows are gone" 0 "$(managed_windows)"
    ;;
quarter)
    # About is opened on the held clock; then it runs the 3 s to the mark of second 15.
    open_about
    release_clock
    # Past the following mark too, so that a missed mark shows as the one it ended at.
    program_end 30
    check_end_at_mark "left alone with the About window open" "$(next_mark "$(cat "$work/faketime.moment")")" \
        "$status" "$(held_now "$work/faketime")"
    check "both windows are gone" 0 "$(managed_windows)"
    ;;
names)
    wait_until 3 [ "$(described Form1 text Date 4)" = 18.12.26 ]
    check "assistive technology finds the date field by its name, Date" 18.12.26 "$(described Form1 text Date 4)"
    check "and the time field by its name, Time" 10:20:01 "$(described Form1 text Time 4)"
    read -r _ date_y _ <<<"$(element Form1 text Date)"
    read -r _ time_y _ <<<"$(element Form1 text Time)"
    check "Date names the upper field, Time the lower" yes "$(yes_no [ "${date_y:-0}" -lt "${time_y:-0}" ])"
    check "the hidden field is not offered: two text fields in all" 2 \
        "$(describe Form1 | awk -F'\t' '$1 == "text"' | wc -l | tr -d ' ')"
    ;;
locale-ja)
    wait_until 3 [ "$(described Form1 text Date 4)" = 18.12.26 ]
    check "under ja_JP.UTF-8 the date field reads dd.mm.yy" 18.12.26 "$(described Form1 text Date 4)"
    check "and the time field hh:mm:ss, with no word of the locale's as its separator" 10:20:01 \
        "$(described Form1 text Time 4)"
    ;;
updates)
    wait_until 3 [ "$(described Form1 text Date 4)" = 18.12.26 ]
    watched=$(/usr/bin/python3 "$here/a11y.py" watch 4)
    read -r _ date_in date_out date_changes <<<"$(grep '^Date ' <<<"$watched")"
    read -r _ time_in time_out time_changes <<<"$(grep '^Time ' <<<"$watched")"
    check "over 4 s the unchanged date field raises no text-changed event (insert, delete)" "0 0 0" \
        "${date_in:-?} ${date_out:-?} ${date_changes:-?}"
    check "over 4 s the time field changes at least 3 times" yes "$(yes_no [ "${time_changes:-0}" -ge 3 ])"
    check "and raises at most one insert and one delete per change (seen: $time_in, $time_out for $time_changes)" yes \
        "$(yes_no [ "${time_in:-99}" -ge 1 -a "${time_in:-99}" -le $((time_changes + 1)) -a "${time_out:-99}" -le $((time_changes + 1)) ])"
    # The hidden field is set every tick and changes every second, as the time does.
    read -r _ unoffered_count unoffered_types <<<"$(grep '^unoffered ' <<<"$watched")"
    check "over 4 s no event at all comes from an element not offered, such as the hidden field" "0 -" \
        "${unoffered_count:-?} ${unoffered_types:-?}"
    check_before_mark "all of this was seen"
    ;;
selection)
    # A run of its own, so that a slow machine still has the time before the mark for it.
    wait_until 3 [ "$(described Form1 text Date 4)" = 18.12.26 ]
    click Form1 text Date
    press End shift+Home
    check "End, Shift+Home select the whole date" "0 8" "$(/usr/bin/python3 "$here/a11y.py" selection Form1 Date | cut -d' ' -f1,2)"
    time_before=$(described Form1 text Time 4)
    sleep 1.5
    check "the selection survives 15 ticks" "0 8" "$(/usr/bin/python3 "$here/a11y.py" selection Form1 Date | cut -d' ' -f1,2)"
    check "while the time goes on" yes "$(yes_no [ "$(described Form1 text Time 4)" != "$time_before" ])"
    check_before_mark "all of this was seen"
    ;;
about-access)
    open_about
    check "the picture's description names what it shows" "Ноутбук, глобус и мобильный телефон" \
        "$(described About image "" 3)"
    check "the credit line is a label whose text is its caption" "$credit" "$(described About label "$credit" 4)"
    check "the version is a label whose text is its caption" "Версия 1.1" "$(described About label "Версия 1.1" 4)"
    check "the credit line offers the click as an action" yes \
        "$(yes_no grep -qx Press <<<"$(described About label "$credit" 5 | tr , '\n')")"
    check "the version offers none" "" "$(described About label "Версия 1.1" 5)"
    /usr/bin/python3 "$here/a11y.py" act About "$credit" Press
    check "the action shortens the credit line, as the click does" yes \
        "$(yes_no wait_until 5 shows_credit "$short_credit")"
    ;;
keyboard-f10 | keyboard-alt)
    # One key a run, so that each has the whole time before the mark.
    key=${scenario#keyboard-}
    [ "$key" = f10 ] && key=F10
    activate_form1
    check "no menu item is highlighted at first" "0 0" "$(blue_share "$form1" "menu item" Exit) $(blue_share "$form1" "menu item" About)"
    press "$key"
    wait_until 2 [ "$(blue_share "$form1" "menu item" Exit)" -ge 30 ]
    check "$key: Exit is highlighted, About is not" "yes 0" \
        "$(yes_no [ "$(blue_share "$form1" "menu item" Exit)" -ge 30 ]) $(blue_share "$form1" "menu item" About)"
    check "$key: assistive technology sees Exit active" yes \
        "$(yes_no grep -q focused <<<"$(described Form1 "menu item" Exit 6)")"
    still_running "$key"
    press Right
    wait_until 2 [ "$(blue_share "$form1" "menu item" About)" -ge 30 ]
    check "$key, Right: About is highlighted, Exit is not" "yes 0" \
        "$(yes_no [ "$(blue_share "$form1" "menu item" About)" -ge 30 ]) $(blue_share "$form1" "menu item" Exit)"
    still_running "$key, Right"
    press Return
    about=$(window_id About)
    check "$key, Right, Return opens the About window" yes "$(yes_no [ -n "$about" ])"
    check "$key: the menu bar is left, nothing highlighted" 0 "$(blue_share "$form1" "menu item" About)"
    ;;
orca-about)
    # The screen reader itself, used with the keyboard alone. Orca takes its time (its click on
    # a flat review item first waits 5 s for a pointer that does not move here); the clock stays
    # held at its start, so that no quarter-minute mark can end it.
    . "$here/orca.sh"
    heard() {  # step, pattern: what Orca said after the step, and whether it matches
        orca_heard 15 "$2"; local found=$?
        echo "     after $1 Orca said: $(orca_said | paste -sd "|")" >&2
        return $found
    }
    check "Orca starts and listens" yes "$(yes_no start_orca)"
    activate_form1
    orca_mark && orca_key F10
    check "F10: Orca says the menu item Exit" yes "$(yes_no heard F10 '^Exit')"
    orca_mark && orca_key Right
    check "Right: Orca says About" yes "$(yes_no heard Right '^About')"
    orca_mark && orca_key Return
    about=$(window_id About)
    check "Return opens the About window" yes "$(yes_no [ -n "$about" ])"
    check "Orca says: About dialog, the credit line and the version" yes \
        "$(yes_no heard Return "^About dialog.*$credit.*Версия 1\.1")"
    orca_mark && orca_key KP_Enter
    check "Where am I (keypad Enter) says them again, and the picture's description" yes \
        "$(yes_no heard "Where am I" "^About dialog.*$credit.*Версия 1\.1.*Ноутбук, глобус и мобильный телефон")"
    orca_mark && orca_key KP_Subtract
    check "keypad minus: flat review, at the picture" yes \
        "$(yes_no heard "keypad minus" '^Ноутбук, глобус и мобильный телефон$')"
    orca_mark && orca_key KP_Home
    check "keypad 7: the line above, the credit line" yes "$(yes_no heard "keypad 7" "^$credit\$")"
    orca_mark && orca_key KP_Divide
    check "keypad slash clicks it, and Orca says the new credit line" yes \
        "$(yes_no heard "keypad slash" "$short_credit(\$|[.,])")"
    check "the credit line is shortened" yes "$(yes_no wait_until 5 shows_credit "$short_credit")"
    orca_key KP_Subtract
    stop_orca
    check "Orca ends" yes "$(yes_no [ -z "$orca_pid" ])"
    check "the clock still runs" yes "$(yes_no running)"
    ;;
*)
    check "scenario is known" "one that tests/e2e/CMakeLists.txt lists" "$scenario"
    ;;
esac

finish
