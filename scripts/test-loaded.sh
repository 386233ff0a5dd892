#!/usr/bin/env bash
# Runs tests as a small, busy machine would: with busy processes pinned beside them on the same
# cores, and says how long they took.
#
#   bash scripts/test-loaded.sh [BUSY [CPUS]]             the test command on CPUS, a taskset
#                                                         list (0,1), beside BUSY processes (6)
#   bash scripts/test-loaded.sh --starved [BUSY [CPU]]    the program, e2e and widget tests of the
#                                                         default build (built first where it is
#                                                         not) on the one core CPU (0), beside
#                                                         BUSY processes (8)
set -u
cd "$(dirname "$0")/.."
starved=no
[ "${1:-}" = --starved ] && { starved=yes; shift; }
if [ "$starved" = yes ]; then
    busy=${1:-8}
    cpus=${2:-0}
    [[ "$cpus" =~ ^[0-9]+$ ]] || { echo "--starved takes one core, not '$cpus'" >&2; exit 2; }
    # Built at the machine's own pace: only the tests are starved.
    { [ -d build/default ] || cmake --preset default; } && cmake --build --preset default || exit
    what="the program, e2e and widget tests"
    command=(ctest --preset default -L '^(program|e2e|widgets)$' -j 4)
else
    busy=${1:-6}
    cpus=${2:-0,1}
    what="the test command"
    command=(bash scripts/test.sh)
fi

pids=()
stop() { [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null; }
trap stop EXIT
trap 'exit 130' INT TERM
for ((i = 0; i < busy; i++)); do
    taskset -c "$cpus" sh -c 'while :; do :; done' &
    pids+=($!)
done

echo "$what on cores $cpus, beside $busy busy processes"
start=$SECONDS
taskset -c "$cpus" "${command[@]}"
status=$?
echo "loaded run: status $status in $((SECONDS - start)) s, $what on cores $cpus beside $busy busy processes"
exit $status
