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

results=()
failed=()
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for stage in "${stages[@]}"; do
    echo "=== stage $stage"
    start=$SECONDS
    (
        set -e
        "stage_$stage"
    ) 2>&1 | tee -a "$log"
    status=$?
    took=$((SECONDS - start))
    if [ "$status" -eq 0 ]; then
        results+=("$(printf '%-10s passed  %4d s' "$stage" "$took")")
    else
        results+=("$(printf '%-10s FAILED  %4d s  (status %d)' "$stage" "$took" "$status")")
        failed+=("$stage")
    fi
done

echo "=== stages"
printf '%s\n' "${results[@]}"
# CTest's counts over every stage, as one closing line.
read -r total broken <<<"$(sed -n 's/.* tests passed, \([0-9]*\) tests failed out of \([0-9]*\)$/\2 \1/p' "$log" |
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
