#!/usr/bin/env bash
# The kit's held clock: the quarter-minute mark after a moment, before 1970 too; the moment a
# program reads through libfaketime from what held_step wrote, with its fraction; and a file that
# held_step only ever replaces whole, never writes in place, so that no reader meets half of it.
#   kit_held_clock_test.sh TESTS_DIR   (the folder of the kit.sh to check)
set -u
tests=$(cd "$1" && pwd)
. "$tests/kit.sh"
scratch_dir dir kit-held-clock

# moment | the first mark after it
marks=(
    "0|15" "1|15" "14|15" "14.9|15" "15|30" "29.5|30" "30|45" "44|45" "45|60" "59.9|60" "60|75"
    "1799107199|1799107200" "32535215992|32535216000"
    "-0.5|0" "-1|0" "-8|0" "-14.9|0" "-15|0" "-15.5|-15" "-16|-15" "-29|-15" "-30|-15"
    "-30.1|-30" "-45|-30" "-46|-45" "-60|-45" "-61|-60" "-1.0|0"
)
for case in "${marks[@]}"; do
    IFS='|' read -r moment mark <<<"$case"
    check "next_mark $moment" "$mark" "$(next_mark "$moment")"
done

# zone | moment held | what a program then reads, to the millisecond | and the time of day
# libfaketime reads 14.9 as 14.899999999; before 1970, -8.1 is second -9 and .9.
reads=(
    "UTC|1798675214.9|1798675214.900|00:00:14"
    "CLK-5:30|1798675214.9|1798675214.900|05:30:14"
    "UTC|15|15.000|00:00:15"
    "UTC|-8.1|-8.100|23:59:51"
    "CLK-5:30|-8.1|-8.100|05:29:51"
    "UTC|-0.5|-0.500|23:59:59"
    "UTC|32535215999.9|32535215999.900|23:59:59"
)
for case in "${reads[@]}"; do
    IFS='|' read -r zone moment read time <<<"$case"
    # shellcheck disable=SC2046  # the environment is a list of words
    check "held at $moment in $zone, a program reads it" "$read $time" "$(TZ=$zone held_step \
        "$dir/read" "$moment" && TZ=$zone env $(faked_env "$dir/read") date '+%s %N %T' |
        awk '{ printf "%.3f %s", $1 + $2 / 1e9, $3 }')"
done

# A reader that opened the file before a step reads the moment it opened, whole, after it.
export TZ=UTC
held_step "$dir/open" 100.9
exec 3<"$dir/open"
held_step "$dir/open" 200.1
check "a reader that opened the moment before a step still reads it whole" \
    "1970-01-01 00:01:40.900000000" "$(cat <&3)"
exec 3<&-
check "and the file holds the new moment whole" "1970-01-01 00:03:20.100000000" "$(cat "$dir/open")"

# What happens to the file's name in its folder while held_step steps it, as inotify reports
# it in order: each step moves a whole file to the name, which nothing opens for writing,
# creates, truncates or removes. Ends at the event for the name given last.
cat >"$dir/watch.py" <<'SCRIPT'
import ctypes, os, struct, sys
folder, name, ready, last = sys.argv[1:]
flags = {0x2: "MODIFY", 0x4: "ATTRIB", 0x8: "CLOSE_WRITE", 0x20: "OPEN", 0x40: "MOVED_FROM",
         0x80: "MOVED_TO", 0x100: "CREATE", 0x200: "DELETE", 0x4000: "OVERFLOW"}
libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init1(0)
if fd < 0 or libc.inotify_add_watch(fd, folder.encode(), sum(flags) & 0xfff) < 0:
    sys.exit("inotify: " + os.strerror(ctypes.get_errno()))
open(ready, "w").close()
while True:
    events = os.read(fd, 65536)
    at = 0
    while at < len(events):
        _, mask, _, size = struct.unpack_from("iIII", events, at)
        named = events[at + 16:at + 16 + size].rstrip(b"\0").decode()
        at += 16 + size
        if named == last:
            sys.exit(0)
        if named == name or mask & 0x4000:
            print(" ".join(word for bit, word in flags.items() if mask & bit), flush=True)
SCRIPT
mkdir "$dir/held"
/usr/bin/python3 "$dir/watch.py" "$dir/held" clock "$dir/ready" end >"$dir/events" &
watcher=$!
if wait_until 60 [ -e "$dir/ready" ]; then
    for step in $(seq 1 20); do held_step "$dir/held/clock" "$((1798675200 + step)).9"; done
    touch "$dir/held/end"
    wait_end "$watcher" 60
    check "the watch of the file's folder ends" 0 "$end_status"
    check "twenty steps move twenty whole files to its name, and do nothing else to it" \
        "20 MOVED_TO" "$(sort "$dir/events" | uniq -c | xargs)"
    check "the file holds the last moment whole" "2026-12-31 00:00:20.900000000" \
        "$(cat "$dir/held/clock")"
else
    check "the watch of the file's folder starts" yes no
    kill "$watcher"
fi
checks_summary
