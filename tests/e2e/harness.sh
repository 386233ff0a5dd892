# The end-to-end tests' harness: source it with the clock's path in $clock. The program side (its
# held clock, its windows read through the accessibility bus) comes first; the display side (an
# X server of its own with openbox, the mouse and keys through xdotool, window lists through
# wmctrl, pixels through ImageMagick) after it, so that another display can take its place.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/program_side.sh"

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
    import -window "$1" -crop "${w}x$h+$x+$y" +repage -depth 8 txt:- 2>/dev/null | blue_percent
}
open_about() {
    click Form1 "menu item" About && about=$(window_id About)
    check "About opens the About window" yes "$(yes_no [ -n "$about" ])"
    [ -n "$about" ] || { finish; exit; }
}
