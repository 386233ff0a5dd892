#!/usr/bin/env bash
# The program tests' checks of the end at a mark fail on a program that ends a tenth of a second
# early, and on one that reads its clock half a second ahead.
# - Each is the real clock through a stand-in that holds its clock that much after the moment
#   the test holds; the real clock as it is, where every check passes, is the control.
# - The stand-in reads the test's moment as the clock does: through libfaketime, from the file
#   libfaketime reads for the real clock. So both would pass were the harness to hold whole
#   seconds there, not a tenth before the mark.
#   held_clock_catches.sh TESTS_DIR CLOCK   (the folder of the tests to check)
set -u
tests=$(cd "$1" && pwd)
clock=$(realpath "$2")
. "$(dirname "${BASH_SOURCE[0]}")/kit.sh"
scratch_dir dir held-clock-catches

# The stand-in: the clock itself (the same process, so that its windows are found by its pid),
# its clock held in a file of its own, which follows the test's file that many seconds ahead.
# - It is started as the clock is, under libfaketime with the test's file; the follower reads
#   the time there with that environment, as the clock would have.
# - The follower runs off libfaketime, so that only its reading of the time is faked.
ahead() {  # seconds, file
    cat >"$2" <<SCRIPT
#!/usr/bin/env bash
held=\$FAKETIME_TIMESTAMP_FILE preload=\$LD_PRELOAD ahead=$1
. "$dir/follow.sh"
unset LD_PRELOAD
follow
follow_while \$\$ </dev/null >/dev/null 2>&1 &
LD_PRELOAD=\$preload FAKETIME_TIMESTAMP_FILE=\$held.ahead exec "$clock" "\$@"
SCRIPT
    chmod +x "$2"
}
cat >"$dir/follow.sh" <<'SCRIPT'
# The time as the clock reads it, held by the test's file: seconds since the epoch, to the
# millisecond (libfaketime reads 14.9 as 14.899999999; before 1970 -8.1 is second -9 and .9).
read_held() {
    LD_PRELOAD=$preload date '+%s %N' | awk '{ printf "%.3f", $1 + $2 / 1e9 }'
}
# Holds the stand-in's file that far ahead of it, whole or not at all.
follow() {  # [the reading]
    local moment
    moment=$(awk -v m="${1:-$(read_held)}" -v a="$ahead" 'BEGIN { printf "%.3f", m + a }')
    date -d "@$moment" '+%F %T.%N' >"$held.ahead.new" && mv "$held.ahead.new" "$held.ahead"
}
# At each step, while the clock runs: the held clock stands still between them.
follow_while() {  # pid
    local last now
    last=$(read_held)
    while kill -0 "$1" 2>/dev/null; do
        now=$(read_held)
        [ "$now" = "$last" ] || { follow "$now"; last=$now; }
        sleep 0.02
    done
}
SCRIPT
ahead 0 "$dir/on-time"
ahead 0.1 "$dir/tenth-early"
ahead 0.5 "$dir/half-ahead"

# name | the program test | its arguments before the clock
tests_run=(
    "program.xvfb|$tests/qt/program_test.sh|"
    "e2e.quarter|$tests/e2e/e2e.sh|quarter"
    "wayland.program|$tests/wayland/wayland.sh|program"
)
# The three tests of a variant side by side, the variants one after another.
start_variant() {  # variant
    local run name script args
    for run in "${tests_run[@]}"; do
        IFS='|' read -r name script args <<<"$run"
        # shellcheck disable=SC2086  # no arguments, or one
        bash "$script" $args "$dir/$1" >"$dir/$1.$name.log" 2>&1 &
        echo $! >"$dir/$1.$name.pid"
    done
}
start_variant on-time
# The stand-in itself, on time, passes: what fails is the clock's lead.
for run in "${tests_run[@]}"; do
    IFS='|' read -r name _ <<<"$run"
    wait "$(cat "$dir/on-time.$name.pid")"
    check "$name passes through the stand-in on time" 0 "$?"
    [ "$failures" = 0 ] || tail -n 20 "$dir/on-time.$name.log"
done
for variant in tenth-early half-ahead; do
    start_variant "$variant"
    for run in "${tests_run[@]}"; do
        IFS='|' read -r name _ <<<"$run"
        wait "$(cat "$dir/$variant.$name.pid")"
        status=$?
        log=$dir/$variant.$name.log
        echo "--- $name, with a clock that is $variant:"
        grep -E '^FAIL|passed, [0-9]+ failed$' "$log" | sed 's/^/     /'
        check "$name fails on a clock that is $variant" yes "$(yes_no [ "$status" != 0 ])"
        check "$name: its check of a tenth before the mark fails" yes \
            "$(yes_no grep -q '^FAIL .*: held at [0-9:]*\.9, it shows that second' "$log")"
    done
done
checks_summary
