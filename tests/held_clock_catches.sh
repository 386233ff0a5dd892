#!/usr/bin/env bash
# The program tests' checks of the end at a mark fail on a program that ends a tenth of a second
# early, and on one that reads its clock half a second ahead.
# - Each is the real clock through a stand-in that holds its clock that much after the moment
#   the test holds; the real clock as it is, where every check passes, is the control.
# - Both would pass were the harness to hold whole seconds before the mark, not a tenth.
#   held_clock_catches.sh TESTS_DIR CLOCK   (the folder of the tests to check)
set -u
tests=$(cd "$1" && pwd)
clock=$(realpath "$2")
. "$(dirname "${BASH_SOURCE[0]}")/kit.sh"
scratch_dir dir held-clock-catches

# The stand-in: the clock itself (the same process, so that its windows are found by its pid),
# its clock held in a file of its own, which follows the test's file that many seconds ahead.
# The follower reads the moment that held_step writes beside the test's file, off libfaketime.
ahead() {  # seconds, file
    cat >"$2" <<SCRIPT
#!/usr/bin/env bash
held=\$FAKETIME_TIMESTAMP_FILE
mine=\$held.ahead
follow() {
    local moment
    moment=\$(awk -v m="\$(cat "\$held.moment")" 'BEGIN { printf "%.3f", m + $1 }')
    date -d "@\$moment" '+%F %T.%N' >"\$mine.new" && mv "\$mine.new" "\$mine"
}
follow
env -u LD_PRELOAD bash -c "\$(declare -f follow); held='\$held' mine='\$mine'
    last=; while kill -0 \$\$ 2>/dev/null; do
        now=\\\$(cat '\$held.moment'); [ -z \"\\\$now\" ] || [ \"\\\$now\" = \"\\\$last\" ] ||
            { follow; last=\\\$now; }
        sleep 0.02
    done" &
FAKETIME_TIMESTAMP_FILE=\$mine exec "$clock" "\$@"
SCRIPT
    chmod +x "$2"
}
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
