#!/usr/bin/env bash
# The benchmark's figures and its Markdown table, from what bench/run.sh gathered in FOLDER:
# medians, ratios to the floor, and each target's verdict.
#   table.sh FOLDER   with STARTUP_RUNS, RUNS, TICK_RUNS and UPDATE_RUNS as the run had them
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$1

median() { awk '$1 != "nan"' | sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The median's CPU time of one benchmark, in the unit asked for (us or ns).
micro() {
    awk -F, -v name="\"$1_median\"" -v unit="$2" '
        $1 == name { t = $4; u = $5; f["ns"] = 1; f["us"] = 1e3; f["ms"] = 1e6
                     printf "%.3g", t * f[u] / f[unit]; found = 1 }
        END { if (!found) printf "nan" }' "$tmp/micro.csv"
}
# The median over the tick runs of one key=value field.
tick() { tr ' ' '\n' <"$tmp/ticks" | awk -F= -v key="$1" '$1 == key { print $2 }' | median; }

# Figures, ratios and verdicts.
fig() { median <"$tmp/$1.$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 == 0) print "nan"; else printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v op="$2" -v limit="$3" 'BEGIN {
    ok = (op == "<=") ? (v + 0 <= limit + 0) : (v + 0 >= -limit && v + 0 <= limit + 0)
    print (v == "nan" ? "missed (no figure)" : ok ? "met" : "missed") }'; }

row() { echo "| $* |"; }
process_row() {  # label, file suffix, format, target factor (empty: none)
    local c f x
    c=$(printf "$3" "$(fig clock "$2")")
    f=$(printf "$3" "$(fig floor "$2")")
    x=$(printf "$3" "$(fig xclock "$2")")
    local rc rx
    rc=$(ratio "$c" "$f")
    rx=$(ratio "$x" "$f")
    if [ -n "$4" ]; then
        row "$1 | $c | $f | $x | $rc | $rx | clock ≤ $4× floor | $(verdict "$rc" "<=" "$4")"
    else
        row "$1 | $c | $f | $x | $rc | $rx | | "
    fi
}

cpu_model=$(grep -m 1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
echo
echo "Clock benchmark, $(date '+%F %H:%M %Z'), $(nproc) CPUs ($cpu_model), Xvfb 1280x800x24 at 96 dpi;"
echo "medians of $STARTUP_RUNS start-ups and $RUNS whole runs per program, $TICK_RUNS tick runs, 5 repetitions per micro benchmark."
echo
row "figure | clock | floor | xclock | clock ÷ floor | xclock ÷ floor | target | verdict"
row "--- | ---: | ---: | ---: | ---: | ---: | --- | ---"
process_row "start-up to first tick shown (ms)" shown "%.1f" 1.10
process_row "start-up to window mapped (ms), for reference" mapped "%.1f" ""
process_row "peak resident memory (MiB)" rss "%.1f" 1.10
process_row "CPU per second of running (ms/s)" cpu "%.2f" 1.30
process_row "wake-ups per second of running (voluntary context switches, all threads)" wakeups "%.1f" 1.00
process_row "length of a whole run (s), for reference" length "%.2f" ""
per_tick() {  # label, benchmark, gated
    local v
    v=$(micro "$2" us)
    if [ "$3" = yes ]; then
        row "$1 | $v | | | | | ≤ 100 µs | $(verdict "$v" "<=" 100)"
    else
        row "$1 | $v | | | | | | "
    fi
}
per_tick "CPU per tick, in-memory backend (µs)" BM_TickInMemory yes
per_tick "CPU per tick, Qt widgets offscreen (µs)" BM_TickQt yes
per_tick "CPU per tick with its repaint, Qt offscreen (µs)" BM_TickQtWithPaint no
row "formatMoment \"dd.mm.yy\" (ns) | $(micro BM_FormatDate ns) | | | | | | "
row "formatMoment \"hh:mm:ss\" (ns) | $(micro BM_FormatTime ns) | | | | | | "
row "readNow (ns) | $(micro BM_ReadNow ns) | | | | | | "
row "ticks per whole run | $(tick ticks) | | | | | | "
row "mean tick interval (ms) | $(tick mean_interval_ms) | | | | | 100 | "
p99=$(tick p99_late_ms)
row "tick lateness, 99th percentile (ms) | $p99 | | | | | ≤ 5 ms | $(verdict "$p99" "<=" 5)"
worst=$(tr ' ' '\n' <"$tmp/ticks" | awk -F= '$1 == "p99_late_ms" { print $2 }' | sort -g | tail -n 1)
row "tick lateness, 99th percentile, worst run (ms) | $worst | | | | | | "
row "tick lateness, largest (ms) | $(tick max_late_ms) | | | | | | "
row "the machine's own timer lateness alongside, 99th percentile (ms) | $(tick control_p99_late_ms) | | | | | | "
row "drift, last tick's lateness less the first's (ms/min) | $(tick drift_ms_per_min) | | | | | | "
fitted=$(tick fitted_drift_ms_per_min)
row "drift, fitted slope of lateness (ms/min) | $fitted | | | | | none: within ±1 ms/min | $(verdict "$fitted" "±" 1)"
update() { tr ' ' '\n' <"$tmp/updates.$1" | awk -F= -v key="$2" '$1 == key { print $2 }' | median; }
echo
echo "Setting only changed texts: medians of $UPDATE_RUNS runs each, from second 3 to 13, under openbox."
echo
row "figure | clock | floor (sets every tick) | floor --only-changed | clock ÷ floor"
row "--- | ---: | ---: | ---: | ---:"
for figure in "CPU per second (ms/s):cpu_ms_per_s" "wake-ups per second:wakeups_per_s" \
    "X requests per second:x_requests_per_s" \
    "text-changed events a screen reader hears per second:text_events_per_s" \
    "CPU per second with a screen reader listening (ms/s):reader_cpu_ms_per_s" \
    "wake-ups per second with a screen reader listening:reader_wakeups_per_s"; do
    key=${figure##*:}
    c=$(update clock "$key"); f=$(update floor "$key"); o=$(update floor-changed "$key")
    row "${figure%:*} | $c | $f | $o | $(ratio "$c" "$f")"
done

echo
echo "How late each new second shows in the time field, and the end after the mark (ms), on the real clock:"
echo
row "program | runs, seconds | p50 | p99 | largest | window gone after the mark, p50 | process ended after the mark, p50"
row "--- | --- | ---: | ---: | ---: | ---: | ---:"
bash bench/seconds.sh "clock" "$tmp/seconds.clock"
bash bench/seconds.sh "floor (free-running 100 ms timer)" "$tmp/seconds.floor"

failed=$(cat "$tmp"/*.shown | grep -c nan || true)
if [ "$failed" -gt 0 ]; then
    echo
    echo "$failed start-ups showed no time within 10 s and are left out."
fi
