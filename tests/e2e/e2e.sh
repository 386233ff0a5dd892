#!/usr/bin/env bash
# End-to-end tests of the built clock, used as a person would: on an X server of its own with a
# window manager (openbox), the mouse (xdotool) clicks its menu items and its label, and the
# frames' close command (wmctrl -c) closes its windows. What the windows show is read from
# outside: texts through the accessibility bus (a11y.py), pixels from screenshots.
#
#   e2e.sh SCENARIO CLOCK    SCENARIO: one of the scenario_ functions below, "-" for "_"
#
# Every scenario holds the clock (libfaketime) at the moment it starts from, and steps it where
# it means the time to pass, so that no step has to be done by any moment. With
# CLOCK_SAVE_SCREENSHOTS=1, "window" and "about" also save docs/clock-window.png and
# docs/about-window.png.
set -u
scenario=$1
clock=$2
. "$(dirname "$0")/harness.sh"

# A moment of a fixed day, for the scenarios that read the texts.
fixed_moment() { date -d '2026-12-18 10:20:01' +%s; }
# Second 01 of this minute.
this_minute() { echo $(($(date +%s) / 60 * 60 + 1)); }

scenario_window() {
    start_clock_at "$(this_minute)"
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

    wait_until "$patience" prints "$(date -d "@$(held_moment)" +%d.%m.%y)" described Form1 text Date 4
    check "Form1 shows the local date and time of the clock it reads" \
        "$(date -d "@$(held_moment)" '+%d.%m.%y %T')" \
        "$(described Form1 text Date 4) $(described Form1 text Time 4)"
    check "and moves on with it" yes "$(yes_no next_second)"
    # The texts are really drawn: each field holds more shades than its background and border.
    import -window "$form1" "$work/form1.png"
    while read -r text x y w h; do
        shades=$(convert "$work/form1.png" -crop "$((w - 6))x$((h - 6))+$((x + 3))+$((y + 3))" \
            +repage -format %k info:)
        check "the field showing $text has text drawn in it" yes "$(yes_no [ "$shades" -gt 4 ])"
    done <<<"$(dump Form1 | awk -F'\t' '$1 == "text" { print $3, $4, $5, $6, $7 }')"
    save_screenshot "$form1" clock-window.png
}

scenario_about() {
    start_clock_at "$(this_minute)"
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
    check "a click on the credit line shortens it" yes "$(yes_no wait_until "$patience" shows_credit "$short_credit")"
    click Form1 "menu item" About
    # Nothing to wait for if all is right; a second window would have been made by the time
    # the program has shown two new seconds after the click.
    check "the clock ticks on after About again" yes "$(yes_no eval 'next_second && next_second')"
    check "About again while it is open: still one About window" 1 "$(x_count About)"
    check "it is the same window" yes "$(yes_no same_window About "$about")"
    check "it keeps the shortened credit line" "$short_credit" "$(credit_line)"
}

scenario_about_reopen() {
    start_clock_at "$(this_minute)"
    open_about
    click About label "$credit"
    check "a click on the credit line shortens it" yes "$(yes_no wait_until "$patience" shows_credit "$short_credit")"
    wmctrl -i -c "$about"
    check "closing About through its frame closes it" yes "$(yes_no wait_until "$patience" none About)"
    check "Form1 stays" 1 "$(count Form1)"
    check "the program goes on" yes "$(yes_no running)"
    open_about
    check "About after closing it: one About window" 1 "$(count About)"
    check "it is built anew with the full credit line" "$credit" "$(credit_line)"
}

scenario_frame_close() {
    start_clock_at "$(this_minute)"
    open_about
    wmctrl -i -c "$form1"
    check "closing Form1 through its frame closes it" yes "$(yes_no wait_until "$patience" none Form1)"
    click About label "$credit"
    check "the About window still reacts to a click" yes "$(yes_no wait_until "$patience" shows_credit "$short_credit")"
    # Seen only now, after the program has handled the click.
    check "the About window stays" 1 "$(count About)"
    check "the program goes on" yes "$(yes_no running)"
    wmctrl -i -c "$about"
    program_end "$patience"
    check "closing the About window then ends the program with status 0" 0 "$status"
}

scenario_exit() {
    start_clock_at "$(this_minute)"
    open_about
    click Form1 "menu item" Exit
    program_end "$patience"
    check "Exit with both windows open ends the program with status 0" 0 "$status"
    check "both windows are gone" yes "$(yes_no wait_until "$patience" prints 0 managed_windows)"
}

scenario_quarter() {
    # Left alone before the mark with the About window open.
    start_clock_at $(($(date +%s) / 60 * 60 + 12))
    open_about
    check_stop_at_mark "left alone with the About window open" "$pid" "$work/faketime" \
        "$(next_mark "$(held_moment)")" shown_time
    reaped=yes
    check "both windows are gone" yes "$(yes_no wait_until "$patience" prints 0 managed_windows)"
}

scenario_names() {
    start_clock_at "$(fixed_moment)"
    wait_until "$patience" prints 18.12.26 described Form1 text Date 4
    check "assistive technology finds the date field by its name, Date" 18.12.26 "$(described Form1 text Date 4)"
    check "and the time field by its name, Time" 10:20:01 "$(described Form1 text Time 4)"
    read -r _ date_y _ <<<"$(element Form1 text Date)"
    read -r _ time_y _ <<<"$(element Form1 text Time)"
    check "Date names the upper field, Time the lower" yes "$(yes_no [ "${date_y:-0}" -lt "${time_y:-0}" ])"
    check "the hidden field is not offered: two text fields in all" 2 \
        "$(describe Form1 | awk -F'\t' '$1 == "text"' | wc -l | tr -d ' ')"
}

scenario_locale_ja() {  # hour, minute and second each followed by its own word: "%H時%M分%S秒"
    LC_ALL=ja_JP.UTF-8 start_clock_at "$(fixed_moment)"
    wait_until "$patience" prints 18.12.26 described Form1 text Date 4
    check "under ja_JP.UTF-8 the date field reads dd.mm.yy" 18.12.26 "$(described Form1 text Date 4)"
    check "and the time field hh:mm:ss, with no word of the locale's as its separator" 10:20:01 \
        "$(described Form1 text Time 4)"
}

scenario_updates() {
    start_clock_at "$(fixed_moment)"
    wait_until "$patience" prints 10:20:01 shown_time
    # The listener reads the fields itself; each second is held until it has seen it.
    a11y watch "$work/seen" "$work/stop" >"$work/watched" &
    local watcher=$! step
    wait_until "$patience" [ -s "$work/seen" ]
    for step in 02 03 04 05; do
        held_step "$work/faketime" "$(date -d "2026-12-18 10:20:$step" +%s)"
        wait_until "$patience" grep -qx "Time"$'\t'"10:20:$step" "$work/seen"
    done
    touch "$work/stop"
    wait "$watcher"
    watched=$(cat "$work/watched")
    read -r _ date_in date_out date_changes <<<"$(grep '^Date ' <<<"$watched")"
    read -r _ time_in time_out time_changes <<<"$(grep '^Time ' <<<"$watched")"
    check "over four new seconds the unchanged date field raises no text-changed event (insert, delete)" \
        "0 0 0" "${date_in:-?} ${date_out:-?} ${date_changes:-?}"
    check "over four new seconds the time field changes 4 times" 4 "${time_changes:-?}"
    check "and raises at most one insert and one delete per change (seen: $time_in, $time_out for $time_changes)" yes \
        "$(yes_no [ "${time_in:-99}" -ge 1 -a "${time_in:-99}" -le $((time_changes + 1)) -a "${time_out:-99}" -le $((time_changes + 1)) ])"
    # The hidden field is set every tick and changes every second, as the time does.
    read -r _ unoffered_count unoffered_types <<<"$(grep '^unoffered ' <<<"$watched")"
    check "over them no event at all comes from an element not offered, such as the hidden field" "0 -" \
        "${unoffered_count:-?} ${unoffered_types:-?}"
}

scenario_selection() {
    start_clock_at "$(fixed_moment)"
    wait_until "$patience" prints 18.12.26 described Form1 text Date 4
    click Form1 text Date
    press End shift+Home
    check "End, Shift+Home select the whole date" "0 8" "$(a11y selection Form1 Date | cut -d' ' -f1,2)"
    check "the time goes on, two new seconds" yes "$(yes_no eval 'next_second && next_second')"
    check "and the selection survives their ticks" "0 8" "$(a11y selection Form1 Date | cut -d' ' -f1,2)"
}

scenario_about_access() {
    start_clock_at "$(fixed_moment)"
    open_about
    check "the picture's description names what it shows" "Ноутбук, глобус и мобильный телефон" \
        "$(described About image "" 3)"
    check "the credit line is a label whose text is its caption" "$credit" "$(described About label "$credit" 4)"
    check "the version is a label whose text is its caption" "Версия 1.1" "$(described About label "Версия 1.1" 4)"
    check "the credit line offers the click as an action" yes \
        "$(yes_no grep -qx Press <<<"$(described About label "$credit" 5 | tr , '\n')")"
    check "the version offers none" "" "$(described About label "Версия 1.1" 5)"
    a11y act About "$credit" Press
    check "the action shortens the credit line, as the click does" yes \
        "$(yes_no wait_until "$patience" shows_credit "$short_credit")"
}

# The menu bar made active with a key, F10 or Alt: one key a run.
menu_key() {
    local key=$1
    start_clock_at "$(fixed_moment)"
    activate_form1
    check "no menu item is highlighted at first" "0 0" "$(blue_share "$form1" "menu item" Exit) $(blue_share "$form1" "menu item" About)"
    press "$key"
    wait_until "$patience" prints_at_least 30 blue_share "$form1" "menu item" Exit
    check "$key: Exit is highlighted, About is not" "yes 0" \
        "$(yes_no [ "$(blue_share "$form1" "menu item" Exit)" -ge 30 ]) $(blue_share "$form1" "menu item" About)"
    check "$key: assistive technology sees Exit active" yes \
        "$(yes_no grep -q focused <<<"$(described Form1 "menu item" Exit 6)")"
    still_running "$key"
    press Right
    wait_until "$patience" prints_at_least 30 blue_share "$form1" "menu item" About
    check "$key, Right: About is highlighted, Exit is not" "yes 0" \
        "$(yes_no [ "$(blue_share "$form1" "menu item" About)" -ge 30 ]) $(blue_share "$form1" "menu item" Exit)"
    still_running "$key, Right"
    press Return
    about=$(window_id About)
    check "$key, Right, Return opens the About window" yes "$(yes_no [ -n "$about" ])"
    check "$key: the menu bar is left, nothing highlighted" 0 "$(blue_share "$form1" "menu item" About)"
}
scenario_keyboard_f10() { menu_key F10; }
scenario_keyboard_alt() { menu_key alt; }

scenario_orca_about() {
    # The screen reader itself, used with the keyboard alone. Orca takes its time (its click on
    # a flat review item first waits 5 s for a pointer that does not move here).
    start_clock_at "$(fixed_moment)"
    . "$here/orca.sh"
    heard() {  # step, pattern: what Orca said after the step, and whether it matches
        orca_heard "$patience" "$2"; local found=$?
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
    check "the credit line is shortened" yes "$(yes_no wait_until "$patience" shows_credit "$short_credit")"
    orca_key KP_Subtract
    stop_orca
    check "Orca ends" yes "$(yes_no [ -z "$orca_pid" ])"
    check "the clock still runs" yes "$(yes_no running)"
}

if declare -F "scenario_${scenario//-/_}" >/dev/null; then
    "scenario_${scenario//-/_}"
else
    check "scenario is known" "one of e2e.sh's scenario_ functions" "$scenario"
fi
finish
