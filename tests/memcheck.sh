#!/usr/bin/env bash
# valgrind's memcheck over a GoogleTest program, split into one shard for each core this run may
# use (valgrind runs a program on one core at a time).
#
#   memcheck.sh VALGRIND PROGRAM
set -u
valgrind=$1
program=$2
shards=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

pids=()
for ((shard = 0; shard < shards; shard++)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
        "$valgrind" --quiet --error-exitcode=1 --leak-check=full \
        --errors-for-leak-kinds=definite,indirect "$program" >"$logs/$shard" 2>&1 &
    pids+=($!)
done
failed=0
for ((shard = 0; shard < shards; shard++)); do
    if wait "${pids[shard]}"; then
        echo "shard $((shard + 1)) of $shards: $(grep -E '^\[  PASSED  \]' "$logs/$shard")"
    else
        failed=$((failed + 1))
        echo "--- shard $((shard + 1)) of $shards failed:"
        cat "$logs/$shard"
    fi
done
echo "$shards shards, $failed failed"
[ "$failed" -eq 0 ]
