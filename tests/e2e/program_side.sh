# The program side of an end-to-end harness: source it with the clock's path in $clock. The
# clock on its held clock and its windows read through the accessibility bus, the same on any
# display; the display side that sources it gives window_id (waits for a window of the program
# by its title) before the clock starts.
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
# The share of a picture's pixels, in percent, whose blue stands well above their red, as a
# highlighted menu item's do: the picture as ImageMagick's txt: on standard input.
blue_percent() {
    awk -F'[(),]' 'NR > 1 { n++; if ($5 - $3 > 80) blue++ } END { print n ? int(100 * blue / n) : 0 }'
}
held_moment() { cat "$work/faketime.moment"; }
shown_time() { shown_text Form1 Time; }
# Holds the clock a second on and waits until the time field shows that second: the program has
# handled everything it was sent before this.
next_second() {
    local moment=$(($(held_moment) + 1))
    held_step "$work/faketime" "$moment"
    wait_until "$patience" prints "$(date -d "@$moment" +%T)" shown_time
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
        for log in clock openbox weston; do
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

