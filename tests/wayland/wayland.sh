#!/usr/bin/env bash
# The built clock on Wayland: Qt's Wayland platform under weston, on a compositor of each run's
# own, with the program side of the e2e harness. Headless weston has no seat, so there the
# clock's menu items are used through the accessibility bus, by their actions; the scenarios
# that click and press keys run weston on its X11 back end, whose seat takes xdotool's. What the
# windows show is read through AT-SPI, where weston shows them from its scene graph, and pixels
# from its screenshots.
#
#   wayland.sh SCENARIO CLOCK [EXIT_WATCH]
#     SCENARIO: program, program-egl (the same on Qt's wayland-egl platform), about,
#     about-reopen, keyboard-f10, keyboard-alt or scale-2
#     EXIT_WATCH: a library preloaded into the clock that says when its exit handlers run; the
#     program scenarios check then that each run ends before Qt's teardown.
#
# With CLOCK_SAVE_SCREENSHOTS=1, "about" also saves docs/wayland-clock.png and
# docs/wayland-about.png.
set -u
scenario=$1
clock=$2
exit_watch=${3:-}
wayland=$(cd "$(dirname "$0")" && pwd)
. "$wayland/../e2e/program_side.sh"
if [ -n "$exit_watch" ]; then
    printf '#!/bin/sh\nLD_PRELOAD="$LD_PRELOAD %q" exec %q "$@"\n' "$(realpath "$exit_watch")" \
        "$(realpath "$clock")" >"$work/watched-clock"
    chmod +x "$work/watched-clock"
    clock=$work/watched-clock
fi

# --- the display: weston, its scene graph and screenshots, xdotool through its seat
case $scenario in
about | about-reopen | keyboard-*) a11y_session && start_weston input ;;
scale-2) a11y_session && start_weston --scale=2 ;;
*) a11y_session && start_weston ;;
esac
check "weston and the accessibility bus start" 0 $?
# As some desktops and users start Qt on Wayland.
[ "$scenario" = program-egl ] && export QT_QPA_PLATFORM=wayland-egl
ln -s "$weston_dir/weston.log" "$work/weston.log"
window_id() { weston_window "$pid" "$1" "${2:-$patience}"; }  # where weston shows it (weston_windows)
day_at() { date -d "2026-12-18 $1" +%s; }  # hh:mm:ss: that moment of a fixed day
count() { weston_windows "$pid" "$1" | wc -l | tr -d ' '; }
none() { [ "$(count "$1")" = 0 ]; }
# Where weston shows a window's own part: "x y width height".
inner() { weston_windows "$pid" "$1" | head -n 1 | cut -d' ' -f5-8; }
surface_of() { weston_windows "$pid" "$1" | head -n 1 | cut -d' ' -f9; }
# A click, through weston's seat, in the middle of the element of window $1 with role $2 and
# name $3.
click() {
    local x y w h wx wy
    read -r x y w h <<<"$(element "$@")"
    [ -n "$h" ] || { echo "     no $2 '$3' in $1"; return 1; }
    read -r wx wy _ <<<"$(inner "$1")"
    weston_click $((wx + x + w / 2)) $((wy + y + h / 2))
}
# After Exit, what the program shows first: its windows go, each checked; then its end, however
# long that takes (the minute only keeps a hung program from hanging the test). Sets status.
exit_taken() {  # title...
    local title
    for title in "$@"; do
        check "Exit is taken: $title goes" yes "$(yes_no wait_until "$patience" none "$title")"
    done
    program_end 60
}
# A picture of the window with the frame Qt draws, or (inner) of its own part alone.
window_shot() {  # title, file[, inner]
    local x y w h shot=$work/output.png
    if [ "${3:-}" = inner ]; then read -r x y w h <<<"$(inner "$1")"
    else read -r x y w h _ <<<"$(weston_windows "$pid" "$1" | head -n 1)"; fi
    weston_screenshot "$shot" && convert "$shot" -crop "${w}x$h+$x+$y" +repage "$2"
}
save_screenshot() {  # title, file
    [ "${CLOCK_SAVE_SCREENSHOTS:-}" = 1 ] || return 0
    window_shot "$1" "$wayland/../../docs/$2" && echo "     saved docs/$2"
}
open_about() {  # with "click", through weston's seat; else through the accessibility bus
    if [ "${1:-}" = click ]; then click Form1 "menu item" About; else a11y act Form1 About Press; fi
    about=$(window_id About)
    check "About opens the About window" yes "$(yes_no [ -n "$about" ])"
    [ -n "$about" ] || { finish; exit; }
}
# The share, in per cent, of an element's pixels in a highlight's blue (Qt's default highlight
# is #308cc6; the menu bar around it is grey, its text black).
blue_share() {  # title, role, name
    local x y w h
    read -r x y w h <<<"$(element "$@")"
    [ -n "$h" ] || { echo 0; return; }
    window_shot "$1" "$work/window.png" inner || { echo 0; return; }
    convert "$work/window.png" -crop "${w}x$h+$x+$y" +repage -depth 8 txt:- 2>/dev/null | blue_percent
}

case $scenario in
program | program-egl)
    # At each quarter-minute mark: 8 s before it, the fields show the held moment; held just
    # before the mark it runs on, held at it, it ends by itself with status 0.
    for second in 07 22 37 52; do
        moment=$(day_at "10:20:$second")
        start_clock_at "$moment"
        reaped=
        wait_until "$patience" prints "10:20:$second" described Form1 text Time 4
        check "the date field shows the held date" 18.12.26 "$(described Form1 text Date 4)"
        check "the time field shows the held time" "10:20:$second" "$(described Form1 text Time 4)"
        if [ "$second" = 07 ]; then
            # The plugin of that name ("wayland" is wayland-generic's).
            plugin=libq$QT_QPA_PLATFORM.so
            [ "$QT_QPA_PLATFORM" = wayland ] && plugin=libqwayland-generic.so
            check "it runs on Qt's $QT_QPA_PLATFORM platform ($plugin)" yes \
                "$(yes_no grep -q "/$plugin\$" "/proc/$pid/maps")"
            # Wayland gives a client no say where its window goes: whatever weston chose, the
            # window keeps its defined size, and its parts their places in it.
            read -r x y _ <<<"$form1"
            echo "     weston put Form1 at $x,$y, not centred as it asked"
            read -r _ menu_y _ menu_h <<<"$(element Form1 "menu bar" "")"
            check "its client area below the menu bar is 180x120" "0 0 180 $((menu_h + 120))" \
                "0 $menu_y $(inner Form1 | cut -d' ' -f3-4)"
            check "the date field stands above the time field, both in the client area" \
                "8 $((menu_h + 8)) 81 25 8 $((menu_h + 40)) 81 25" \
                "$(element Form1 text Date) $(element Form1 text Time)"
        fi
        check_stop_at_mark "started at 10:20:$second" "$pid" "$work/faketime" \
            "$(next_mark "$moment")" shown_text Form1 Time
        reaped=yes
        check "its windows are gone" 0 "$(count Form1)"
    done
    # Exit, on a clock held at its start, so that only Exit can end it.
    start_clock_at "$(day_at 10:20:01)"
    reaped=
    a11y act Form1 Exit Press
    exit_taken Form1
    check "Exit from the menu ends the program with status 0" 0 "$status"
    if [ -n "$exit_watch" ]; then
        check "each run ends before Qt's teardown: no exit handler ran" 0 \
            "$(grep -c '^clock: exit handlers ran$' "$work/clock.log")"
    fi
    ;;
about)
    start_clock_at "$(day_at 10:20:01)"
    save_screenshot Form1 wayland-clock.png
    open_about click
    check "one About window" 1 "$(count About)"
    check "its client area is 296x154" "296 154" "$(inner About | cut -d' ' -f3-4)"
    check "it shows the full credit line" "$credit" "$(credit_line)"
    check "it shows the version" yes "$(yes_no [ -n "$(element About label "Версия 1.1")" ])"
    read -r x y w h <<<"$(element About image "")"
    check "it shows a 60x70 picture" 60x70 "${w}x$h"
    window_shot About "$work/about.png" inner
    shades=$(convert "$work/about.png" -crop "60x70+$x+$y" +repage -format %k info:)
    check "the picture is drawn" yes "$(yes_no [ "${shades:-0}" -gt 16 ])"
    save_screenshot About wayland-about.png

    first=$(surface_of About)
    click About label "$credit"
    check "a click on the credit line shortens it" yes "$(yes_no wait_until "$patience" shows_credit "$short_credit")"
    click Form1 "menu item" About
    # Nothing to wait for if all is right: watch a moment for a second window.
    deadline=$((SECONDS + 1))
    while [ "$(count About)" -le 1 ] && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
    check "About again while it is open: still one About window" 1 "$(count About)"
    check "it is the same window" "$first" "$(surface_of About)"
    check "it keeps the shortened credit line" "$short_credit" "$(credit_line)"
    click Form1 "menu item" Exit
    exit_taken Form1 About
    check "Exit, clicked with both windows open, ends the program with status 0" 0 "$status"
    check "both windows are gone" "0 0" "$(count Form1) $(count About)"
    ;;
about-reopen)
    start_clock_at "$(day_at 10:20:01)"
    open_about click
    first=$(surface_of About)
    click About label "$credit"
    check "a click on the credit line shortens it" yes "$(yes_no wait_until "$patience" shows_credit "$short_credit")"
    # The close button of the frame Qt draws, in the middle of its title bar: 18 pixels wide,
    # 8 from the right end of the title bar, inside a border of 3.
    read -r x y w _ _ iy _ <<<"$about"
    weston_click $((x + w - 3 - 8 - 18 / 2)) $((y + (iy - y) / 2))
    check "closing About through its frame closes it" yes "$(yes_no wait_until "$patience" none About)"
    check "Form1 stays" 1 "$(count Form1)"
    check "the program goes on" yes "$(yes_no running)"
    open_about click
    check "About after closing it: one About window" 1 "$(count About)"
    check "it is built anew" yes "$(yes_no [ "$(surface_of About)" != "$first" ])"
    check "with the full credit line" "$credit" "$(credit_line)"
    ;;
keyboard-f10 | keyboard-alt)
    # One key a run, as on X11.
    key=${scenario#keyboard-}
    [ "$key" = f10 ] && key=F10
    [ "$key" = alt ] && key=Alt_L
    start_clock_at "$(day_at 10:20:01)"
    # Weston gives the keyboard to a window when it is mapped.
    check "no menu item is highlighted at first" "0 0" \
        "$(blue_share Form1 "menu item" Exit) $(blue_share Form1 "menu item" About)"
    weston_key "$key"
    wait_until "$patience" prints_at_least 30 blue_share Form1 "menu item" Exit
    check "$key: Exit is highlighted, About is not" "yes 0" \
        "$(yes_no [ "$(blue_share Form1 "menu item" Exit)" -ge 30 ]) $(blue_share Form1 "menu item" About)"
    check "$key: assistive technology sees Exit active" yes \
        "$(yes_no grep -q focused <<<"$(described Form1 "menu item" Exit 6)")"
    weston_key Right
    wait_until "$patience" prints_at_least 30 blue_share Form1 "menu item" About
    check "$key, Right: About is highlighted, Exit is not" "yes 0" \
        "$(yes_no [ "$(blue_share Form1 "menu item" About)" -ge 30 ]) $(blue_share Form1 "menu item" Exit)"
    weston_key Return
    about=$(window_id About)
    check "$key, Right, Return opens the About window" yes "$(yes_no [ -n "$about" ])"
    check "$key: the menu bar is left, nothing highlighted" 0 "$(blue_share Form1 "menu item" About)"
    ;;
scale-2)
    # An output at scale 2: weston's coordinates are half its pixels.
    start_clock_at "$(day_at 10:20:01)"
    open_about
    check "the About window's client area is 296x154 in weston's coordinates" "296 154" \
        "$(inner About | cut -d' ' -f3-4)"
    read -r ix iy _ <<<"$(inner About)"
    read -r x y w h <<<"$(element About image "")"
    check "its picture is 60x70" 60x70 "${w}x$h"
    weston_screenshot "$work/output.png"
    convert "$work/output.png" -crop "120x140+$((2 * (ix + x)))+$((2 * (iy + y)))" +repage "$work/drawn.png"
    # The 2x image as it is, and the 1x image drawn twice its size, each against what is shown.
    twice=$(compare -metric MAE "$wayland/../../resources/about@2x.jpg" "$work/drawn.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
    doubled=$(convert "$wayland/../../resources/about.jpg" -scale 200% png:- |
        compare -metric MAE - "$work/drawn.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
    echo "     mean difference to the 2x image $twice, to the 1x image doubled $doubled"
    check "the picture is drawn from the 2x image, pixel for pixel" yes \
        "$(yes_no awk -v a="$twice" -v b="$doubled" 'BEGIN { exit !(a < 0.02 && a < b / 2) }')"
    ;;
*)
    check "scenario is known" "one that tests/wayland/CMakeLists.txt lists" "$scenario"
    ;;
esac

finish
