#!/usr/bin/env bash
# The time zone changed under the running clock (/etc/localtime bound to another zone's file):
# its next tick shows the new zone's time and date; a TZ in its environment still wins. Runs in
# a private mount namespace of its own, on an X server of its own, whatever the machine's zone.
#   zone_change_test.sh CLOCK
set -u
if [ "${CLOCK_ZONE_NAMESPACE:-}" != yes ]; then
    exec env CLOCK_ZONE_NAMESPACE=yes unshare --mount --propagation private bash "$0" "$@"
fi
clock=$(realpath "$1")
. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
scratch_dir work zone-change
display_session || exit 1
[ -e /etc/localtime ] || { check "the machine has /etc/localtime" yes no; checks_summary; exit; }

# Copies, so that a bind over /etc/localtime (over its target, when it is a link into the zone
# files) changes no zone file that a later bind reads.
for zone in Europe/Berlin Asia/Tokyo Asia/Kolkata; do cp "/usr/share/zoneinfo/$zone" "$work/${zone#*/}"; done

# Held at 20:20:01 UTC on 18 December 2026, a second after the start of a minute, so that no
# mark ends it; and the zone's day changes with it.
moment=1797625201
# name | the zone first | the zone then | TZ for the clock | time and date first | then
cases=(
    "Berlin, then Tokyo|Berlin|Tokyo||21:20:01 18.12.26|05:20:01 19.12.26"
    "Tokyo, then Kolkata|Tokyo|Kolkata||05:20:01 19.12.26|01:50:01 19.12.26"
    "Berlin, then Tokyo, under TZ|Berlin|Tokyo|CLK+3|17:20:01 18.12.26|17:20:01 18.12.26"
)
shown() { echo "$(shown_text Form1 Time) $(shown_text Form1 Date)"; }
for case in "${cases[@]}"; do
    IFS='|' read -r name first then tz before after <<<"$case"
    mount --bind "$work/$first" /etc/localtime
    # libfaketime reads the held moment in the clock's zone, and reads it again when the file
    # changes: written in that zone, it holds the same instant whatever the zone.
    clock_zone=${tz:-$work/$first}
    environment=(-u TZ)
    [ -n "$tz" ] && environment=(TZ="$tz")
    TZ=$clock_zone held_start "$work/clock" "$moment" env "${environment[@]}" "$clock" \
        2>"$work/clock.log"
    if [ -z "$(shown_window "$held_pid" Form1)" ]; then
        check "$name: its window is shown" yes no
        kill "$held_pid"
        cat "$work/clock.log"
        umount /etc/localtime
        continue
    fi
    wait_until 60 prints "$before" shown
    check "$name: first it shows" "$before" "$(shown)"
    mount --bind "$work/$then" /etc/localtime
    # Its clock stays held: a new moment in the file would have libfaketime read the zone
    # afresh for the clock. Only a change of the zone changes what it shows.
    if [ -z "$tz" ]; then
        wait_until 60 prints "$after" shown
    else
        # And TZ still wins: a second on, in the same zone.
        TZ=$clock_zone held_step "$work/clock" $((moment + 1))
        after=${after/:01 /:02 }
        wait_until 60 prints "$after" shown
    fi
    check "$name: after the change it shows" "$after" "$(shown)"
    kill "$held_pid"
    wait "$held_pid" 2>/dev/null
    umount /etc/localtime
    umount /etc/localtime
done
check "every bind is gone" "" "$(findmnt -n /etc/localtime 2>/dev/null; findmnt -n "$(realpath /etc/localtime)" 2>/dev/null)"

checks_summary
