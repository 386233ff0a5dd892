# The end-to-end tests' harness: source it with the clock's path in $clock. The program side (its
# held clock, its windows read through the accessibility bus) comes first; the display side (an
# X server of its own with openbox, the mouse and keys through xdotool, window lists through
# wmctrl, pixels through ImageMagick) after it, so that another display can take its place.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../kit.sh"
scratch_dir work e2e

credit="Программа часы создана Тальверином"
short_credit="Программа часы"
# Half an hour off UTC, so that a clock read in UTC, or in whole hours, shows. Every held moment
# is written in it, and every shown time read in it.
export TZ=CLK-5:30
# How long to wait at most for what must come: only a fault waits it out.
patience=30

# --- the program and its held clock
pid=
# Starts the clock at the moment (seconds since the epoch) with its clock held there, until a
# step moves it, however long the start takes, and waits for its window Form1.
start_clock_at() {  # moment
    held_start "$work/faketime" "$1" "$clock" 2>>"$work/clock.log"
    pid=$held_pid
    form1=$(window_id Form1 60)
    check "the clock window Form1 appears at $(date -d "@$1" +%T)" yes "$(yes_no [ -n "$form1" ])"
    [ -n "$form1" ] || { finish; exit; }
    # And is there for assistive technology, which every scenario reads it through.
    check "Form1 joins the accessibility bus" yes "$(yes_no a11y joined Form1)"
}
held_moment() { cat "$work/faketime.moment"; }
shown_time() { shown_text Form1 Time; }
# Holds the clock a second on and waits until the time field shows that second: the program has
# handled everything it was sent before this.
next_second() {
    local moment=$(($(held_moment) + 1))
    held_step "$work/faketime" "$moment"
    wait_until "$patience" [ "$(shown_time)" = "$(date -d "@$moment" +%T)" ]
}
reaped=
running() { [ -z "$reaped" ] && kill -0 "$pid" 2>/dev/null; }
# Waits at most $1 s for the program to end; sets status to its exit status, or "running".
program_end() { wait_end "$pid" "$1"; status=$end_status; reaped=yes; }
# A clock that ends in the middle of a scenario stops it, rather than leave it waiting on
# windows that are gone.
still_running() {
    running && return 0
    check "the clock still runs after: $1" yes no
    finish
    exit
}
finish() {
    [ -n "$pid" ] && running && kill "$pid"
    if [ "$failures" -gt 0 ]; then
        for log in clock openbox; do
            [ -s "$work/$log.log" ] && { echo "--- $log's error output:"; cat "$work/$log.log"; }
        done
    fi
    checks_summary
}

dump() { a11y dump "$1"; }
# The element of window $1 with role $2 and name $3: "x y width height" in the window.
element() { dump "$1" | awk -F'\t' -v role="$2" -v name="$3" '$1 == role && $2 == name { print $4, $5, $6, $7; exit }'; }
describe() { a11y describe "$1"; }
# The field of window $1 with role $2 and name $3, as describe gives it: column $4.
described() { describe "$1" | awk -F'\t' -v role="$2" -v name="$3" -v col="$4" '$1 == role && $2 == name { print $col; exit }'; }
credit_line() {  # the About window's upper label
    dump About | awk -F'\t' '$1 == "label" { print $5 "\t" $2 }' | sort -n | head -n 1 | cut -f 2
}
shows_credit() { [ "$(credit_line)" = "$1" ]; }

# --- the display: Xvfb, openbox, xdotool, wmctrl, ImageMagick
display_session || exit 1
# openbox runs its --startup command once it has taken over the screen.
openbox --sm-disable --startup "touch $work/openbox-ready" >"$work/openbox.log" 2>&1 &
at_exit "kill $! 2>/dev/null"
check "openbox manages the screen" yes "$(yes_no wait_until "$patience" [ -e "$work/openbox-ready" ])"

# The program's shown windows of that title, as the window manager lists them.
windows() {
    wmctrl -l -p | awk -v pid="$pid" -v title="$1" '
        $3 == pid { t = $0; for (i = 0; i < 4; i++) sub(/^[^ ]+ +/, "", t); if (t == title) print $1 }'
}
count() { windows "$1" | wc -l | tr -d ' '; }
# The program's X windows of that title, mapped or not, as the X server has them: no window
# manager stands between the program's requests and this count.
x_count() { xdotool search --all --pid "$pid" --name "^$1\$" 2>/dev/null | wc -l | tr -d ' '; }
managed_windows() { wmctrl -l | wc -l | tr -d ' '; }
none() { [ "$(count "$1")" = 0 ]; }
window_id() { shown_window "$pid" "$1" "${2:-$patience}"; }  # waits for a shown window of that title
same_window() { [ $(( $(windows "$1" | head -n 1) )) -eq $(( $2 )) ]; }
click() {  # window, role, name: clicks the middle of that element
    local x y w h
    read -r x y w h <<<"$(element "$@")"
    [ -n "$h" ] || { echo "     no $2 '$3' in $1"; return 1; }
    xdotool mousemove --window $(( $(windows "$1" | head -n 1) )) $((x + w / 2)) $((y + h / 2)) click 1
}
press() { xdotool key --window "$form1" --clearmodifiers "$@"; }
# Waits a while at most: a window that has gone never becomes active.
activate_form1() {
    timeout 5 xdotool windowactivate --sync "$form1" 2>/dev/null ||
        timeout 5 xdotool windowfocus --sync "$form1" 2>/dev/null
}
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
# The share, in per cent, of a window's element's pixels in a highlight's blue (Qt's default
# highlight is #308cc6; the menu bar around it is grey, its text black).
blue_share() {  # window id, role, name
    local x y w h
    read -r x y w h <<<"$(element Form1 "$2" "$3")"
    [ -n "$h" ] || { echo 0; return; }
    import -window "$1" -crop "${w}x$h+$x+$y" +repage -depth 8 txt:- 2>/dev/null | awk -F'[(),]' '
        NR > 1 { n++; if ($5 - $3 > 80) blue++ } END { print n ? int(100 * blue / n) : 0 }'
}
open_about() {
    click Form1 "menu item" About && about=$(window_id About)
    check "About opens the About window" yes "$(yes_no [ -n "$about" ])"
    [ -n "$about" ] || { finish; exit; }
}
