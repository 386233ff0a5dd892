#!/usr/bin/env bash
# How late each new second shows, and how late the program ends after its mark: p50, p99 and
# the largest, over every run's lines of bench/second_shown ("shown=… gone=… exited=…").
#   seconds.sh LABEL FILE...
# prints one table row: label, runs and seconds, p50, p99, largest, then the p50 (and largest)
# of when the window went and when the process ended, after the mark.
set -euo pipefail
label=$1
shift
# The value at quantile q of sorted numbers (nearest rank).
quantiles() {
    sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "nan nan nan 0"; exit }
        r50 = int(0.5 * NR + 0.999999); r99 = int(0.99 * NR + 0.999999)
        printf "%.2f %.2f %.2f %d\n", v[r50], v[r99], v[NR], NR }'
}
read -r p50 p99 max count < <(grep -h -o 'shown=[^ ]*' "$@" | cut -d= -f2 | tr ',' '\n' | quantiles)
read -r gone _ gone_max _ < <(grep -h -o 'gone=[^ ]*' "$@" | cut -d= -f2 | quantiles)
read -r exited _ exited_max _ < <(grep -h -o 'exited=[^ ]*' "$@" | cut -d= -f2 | quantiles)
runs=$(cat "$@" | grep -c '^shown=' || true)
echo "| $label | $runs runs, $count seconds | $p50 | $p99 | $max | $gone (max $gone_max) | $exited (max $exited_max) |"
