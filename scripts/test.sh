#!/usr/bin/env bash
# Builds everything from scratch and runs every test, stage by stage. Every stage runs, also
# after one has failed, so that one failure hides no other result; the closing lines give each
# stage's result and time, and the status says whether all passed.
set -uo pipefail
cd "$(dirname "$0")/.."

# A stage is a function stage_NAME, run with errexit in a subshell of its own, and its name in
# the list below, in the order they run.
stage_deps() { bash scripts/deps.sh test; }
# A preset built from scratch and its whole suite.
build_and_test() {
    rm -rf "build/$1"
    cmake --preset "$1"
    cmake --build --preset "$1" -j "$(nproc)"
    ctest --preset "$1" -j "$(nproc)"
}
stage_default() { build_and_test default; }
# The whole suite again under AddressSanitizer and UBSan.
stage_sanitize() { build_and_test sanitize; }
stage_windows() { bash scripts/test-windows.sh; }

stages=(deps default sanitize windows)

# On a machine with cores to spare, the stages after deps run side by side, each with its
# output kept apart and shown when it ends; on a small one, one after the other.
side_by_side=${CLOCK_TEST_SIDE_BY_SIDE:-auto}
[ "$side_by_side" = auto ] && side_by_side=$([ "$(nproc)" -ge 12 ] && echo yes || echo no)

results=()
failed=()
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
run_stage() {  # name [live]: runs it into its log, shown as it goes with "live", and notes how it went
    local start=$SECONDS status
    if [ "${2:-}" = live ]; then
        (set -e; "stage_$1") 2>&1 | tee "$logs/$1.log"
        status=$?
    else
        (set -e; "stage_$1") >"$logs/$1.log" 2>&1
        status=$?
    fi
    echo "$status $((SECONDS - start))" >"$logs/$1.status"
}
show_stage() {
    local status took
    read -r status took <"$logs/$1.status"
    if [ "$status" -eq 0 ]; then
        results+=("$(printf '%-10s passed  %4d s' "$1" "$took")")
    else
        results+=("$(printf '%-10s FAILED  %4d s  (status %d)' "$1" "$took" "$status")")
        failed+=("$1")
    fi
}
for stage in "${stages[@]}"; do
    if [ "$side_by_side" = yes ] && [ "$stage" != deps ]; then
        run_stage "$stage" &
        continue
    fi
    echo "=== stage $stage"
    run_stage "$stage" live
done
wait
for stage in "${stages[@]}"; do
    if [ "$side_by_side" = yes ] && [ "$stage" != deps ]; then
        echo "=== stage $stage (side by side)"
        cat "$logs/$stage.log"
    fi
    show_stage "$stage"
done

echo "=== stages"
printf '%s\n' "${results[@]}"
# CTest's counts over every stage, as one closing line.
read -r total broken <<<"$(cat "$logs"/*.log | sed -n 's/.* tests passed, \([0-9]*\) tests failed out of \([0-9]*\)$/\2 \1/p' |
    awk '{ t += $1; f += $2 } END { print t + 0, f + 0 }')"
if [ ${#failed[@]} -gt 0 ]; then
    echo "${#failed[@]} of ${#stages[@]} stages failed: ${failed[*]} (${SECONDS} s in all)"
    status=1
else
    echo "all ${#stages[@]} stages passed (${SECONDS} s in all)"
    status=0
fi
echo "tests: $((total - broken)) passed, $broken failed"
exit $status
