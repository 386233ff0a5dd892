#!/usr/bin/env bash
# What setting only changed texts saves, in one program on the X server in $DISPLAY: its
# steady-state CPU, wake-ups, X requests and accessibility events per second, from second 3 to
# second 13 of a run that libfaketime starts at second 1 of a minute (before that it starts
# up; at 15 it ends itself).
#
#   updates.sh MODE -- COMMAND...
#
# MODE plain: "cpu_ms_per_s=… wakeups_per_s=…" (CPU from /proc/PID/task/*/schedstat, wake-ups
# as voluntary context switches from /proc/PID/task/*/status: all the process's threads).
# MODE xtrace: run through xtrace on a display of its own; "x_requests_per_s=…".
# MODE reader: on an accessibility bus of its own with a screen reader's listener for
# text-changed events; "reader_cpu_ms_per_s=… reader_wakeups_per_s=… text_events_per_s=…".
set -euo pipefail
mode=$1
shift
[ "$1" = -- ] && shift

if [ "$mode" = reader ] && [ -z "${UPDATES_ON_BUS:-}" ]; then
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    status=0
    UPDATES_ON_BUS=1 XDG_RUNTIME_DIR=$runtime dbus-run-session -- bash "$0" "$mode" -- "$@" || status=$?
    rm -rf "$runtime"
    exit $status
fi

. "$(dirname "$0")/../tests/kit.sh"  # libfaketime, found as the tests find it
faketime_lib=$libfaketime
tmp=$(mktemp -d)
listener=
trap '[ -n "$listener" ] && kill "$listener" 2>/dev/null; rm -rf "$tmp"' EXIT

if [ "$mode" = reader ]; then
    # The listener counts every text-changed event into a file, as a screen reader hears them.
    /usr/bin/python3 - "$tmp/events" <<'PY' 2>/dev/null &
import sys
import pyatspi
count = 0
def heard(event):
    global count
    count += 1
    with open(sys.argv[1], "w") as out:
        out.write(str(count))
pyatspi.Registry.registerEventListener(heard, "object:text-changed")
open(sys.argv[1], "w").write("0")
pyatspi.Registry.start()
PY
    listener=$!
    for _ in $(seq 100); do [ -s "$tmp/events" ] && break; sleep 0.1; done
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
fi

start="@$(date '+%F %H:%M'):01"
launched=$SECONDS
if [ "$mode" = xtrace ]; then
    fake=$((200 + $$ % 500))  # a display number of its own
    xtrace -n -d "$DISPLAY" -D ":$fake" -o "$tmp/x.log" -- \
        env LD_PRELOAD="$faketime_lib" FAKETIME="$start" "$@" >/dev/null 2>&1 &
    runner=$!
    pid=
    for _ in $(seq 50); do  # the program is xtrace's child
        pid=$(pgrep -P "$runner" | head -n 1 || true)
        [ -n "$pid" ] && break
        sleep 0.1
    done
else
    LD_PRELOAD="$faketime_lib" FAKETIME="$start" "$@" >/dev/null 2>&1 &
    runner=$!
    pid=$runner
fi

sample() {  # seconds now, CPU ns, voluntary switches, X requests, accessibility events
    local requests=0 events=0
    [ "$mode" = xtrace ] && requests=$(grep -c ':<:' "$tmp/x.log" || true)
    [ "$mode" = reader ] && events=$(cat "$tmp/events" 2>/dev/null || echo 0)
    echo "$(date +%s.%N)" \
        "$(cat /proc/"$pid"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }')" \
        "$(cat /proc/"$pid"/task/*/status 2>/dev/null |
            awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }') $requests $events"
}
sleep "$(awk -v s=$((SECONDS - launched)) 'BEGIN { print (s < 2 ? 2 - s : 0) }')"
first=$(sample)
sleep 10
last=$(sample)
wait "$runner" || true

awk -v a="$first" -v b="$last" -v mode="$mode" 'BEGIN {
    split(a, p, " "); split(b, q, " "); t = q[1] - p[1]
    cpu = (q[2] - p[2]) / 1e6 / t; wakeups = (q[3] - p[3]) / t
    if (mode == "xtrace") printf "x_requests_per_s=%.2f\n", (q[4] - p[4]) / t
    else if (mode == "reader") printf "reader_cpu_ms_per_s=%.3f reader_wakeups_per_s=%.2f text_events_per_s=%.2f\n", cpu, wakeups, (q[5] - p[5]) / t
    else printf "cpu_ms_per_s=%.3f wakeups_per_s=%.2f\n", cpu, wakeups }'
