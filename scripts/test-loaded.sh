#!/usr/bin/env bash
# Runs the test command as a small, busy machine would: on two cores, with busy processes pinned
# beside it on the same cores, and says how long it took.
#
#   bash scripts/test-loaded.sh [BUSY [CPUS]]   BUSY processes (6) on CPUS, a taskset list (0,1)
set -u
cd "$(dirname "$0")/.."
busy=${1:-6}
cpus=${2:-0,1}

pids=()
stop() { [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null; }
trap stop EXIT
trap 'exit 130' INT TERM
for ((i = 0; i < busy; i++)); do
    taskset -c "$cpus" sh -c 'while :; do :; done' &
    pids+=($!)
done

echo "The test command on cores $cpus, beside $busy busy processes"
start=$SECONDS
taskset -c "$cpus" bash scripts/test.sh
status=$?
echo "loaded run: status $status in $((SECONDS - start)) s, on cores $cpus beside $busy busy processes"
exit $status
