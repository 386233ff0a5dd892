#!/usr/bin/env bash
# Benchmarks the clock against the toolkit's floor (bench/floor) and xclock, all on one Xvfb,
# and prints one Markdown table (bench/table.sh); then clock.exe against its floor under Wine
# (bench/windows.sh, its own table). Run by hand as root on Debian 12: bash bench/run.sh
# BENCH_ONLY=linux or BENCH_ONLY=windows runs one of the two; CLOCK_EXE=path/to/clock.exe times
# that exe under Wine instead of the windows preset's.
# RUNS=n sets the runs per whole-process figure (at least 10 for the README's figures);
# STARTUP_RUNS (default 2 * RUNS) the start-up runs, which are short and noisier.
#
# Methods:
# - start-up: bench/first_paint starts the program and watches its window with XDamage; after
#   every drawing it reads the window's pixels back from the X server. The figure is the time
#   from just before the program's start to the first frame whose time field (xclock: window)
#   holds text on a light background, i.e. mapped and painted, as a user would see it. Each
#   run is started only where no quarter-minute mark can end it before its first tick.
# - peak memory: "Maximum resident set size" of /usr/bin/time -v over a whole run.
# - CPU per second: bash's time (user+sys, ms) over a whole run divided by its length. Under
#   faketime each run starts at second 1 of a minute, so the clock and the floor end
#   themselves about 14 s later; xclock is ended when both have. The three run side by side.
# - wake-ups per second: the voluntary context switches of all the process's threads over a
#   whole run (/usr/bin/time -v), divided by its length.
# - micro: Google Benchmark, Qt offscreen; medians of repetitions.
# - ticks: bench/tick_accuracy, the real clock window on Xvfb for a whole run, with a thread
#   sleeping to absolute 100 ms deadlines beside it as the machine's own timer floor.
# - updates: bench/updates.sh, each program alone under openbox (so that its window is active
#   and a field has the caret, as a user has it), from second 3 to 13 of a run: CPU and
#   wake-ups, X requests through xtrace, and with a screen reader's listener on an
#   accessibility bus, the text-changed events it hears and the program's CPU. The floor as it
#   is sets every field every tick; "floor --only-changed" sets only changed texts, as the clock.
# - seconds: bench/second_shown starts a program on the real clock just after a quarter-minute
#   mark and times, with XDamage and the time field's pixels, each new second it shows past the
#   second's start, and its end past the next mark. SECOND_RUNS (default 4) runs of the clock and
#   of the floor (bench/windows.sh does clock.exe's).
set -euo pipefail
cd "$(dirname "$0")/.."
BENCH_ONLY=${BENCH_ONLY:-}
[ "$BENCH_ONLY" = windows ] && exec bash bench/windows.sh
. tests/kit.sh  # libfaketime and Wine, found as the tests find them

RUNS=${RUNS:-10}
STARTUP_RUNS=${STARTUP_RUNS:-$((2 * RUNS))}
TICK_RUNS=${TICK_RUNS:-3}
UPDATE_RUNS=${UPDATE_RUNS:-3}
SECOND_RUNS=${SECOND_RUNS:-4}

bash scripts/deps.sh run libbenchmark-dev libx11-dev libxdamage-dev x11-apps time faketime \
    fontconfig xtrace openbox dbus-daemon at-spi2-core python3-pyatspi xdotool

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLOCK_BENCH=ON -DCLOCK_TESTS=OFF >&2
cmake --build "$build" -j "$(nproc)" --target clock floor first_paint micro tick_accuracy \
    second_shown >&2
clock=$PWD/$build/app/clock
floor=$PWD/$build/bench/floor
first_paint=$PWD/$build/bench/first_paint

tmp=${BENCH_TMP:-$(mktemp -d)}; mkdir -p "$tmp"
cleanup() {
    [ -n "${BENCH_TMP:-}" ] || rm -rf "$tmp"
}
at_exit cleanup

# One X server for everything; -br: a window not drawn yet shows black, never text.
start_xvfb -br
export XDG_RUNTIME_DIR=$tmp/runtime QT_QPA_PLATFORM=xcb FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

. bench/fonts.sh
bench_fonts "$tmp"

names=(clock floor xclock)
declare -A command=(
    [clock]="$clock"
    [floor]="$floor"
    [xclock]="xclock -digital -update 1"
)
declare -A area=([clock]=clock [floor]=clock [xclock]=window)

# Seconds 0 and 14 of each quarter minute are kept clear: a first tick there could end the run.
wait_for_safe_second() {
    while :; do
        local s=$((10#$(date +%S) % 15))
        [ "$s" -ge 1 ] && [ "$s" -le 13 ] && return
        sleep 0.2
    done
}

echo "Start-up: $STARTUP_RUNS runs each, after one warm-up run" >&2
for run in $(seq 0 "$STARTUP_RUNS"); do
    for name in "${names[@]}"; do
        wait_for_safe_second
        # shellcheck disable=SC2086
        read -r mapped shown < <("$first_paint" "${area[$name]}" -- ${command[$name]} 2>/dev/null || echo "nan nan")
        [ "$run" -eq 0 ] && continue
        echo "$mapped" >>"$tmp/$name.mapped"
        echo "$shown" >>"$tmp/$name.shown"
    done
done

echo "Whole runs: $RUNS rounds of about 14 s, the three side by side" >&2
faketime_lib=$libfaketime
for run in $(seq "$RUNS"); do
    # libfaketime without the faketime wrapper, which would stand between time and the program:
    # "@" starts each program's clock at exactly second 1 when it starts. NO_FAKE_STAT: with
    # faked file times fontconfig takes every cache for stale and rescans the fonts.
    start="@$(date '+%F %H:%M'):01"
    pids=()
    for name in "${names[@]}"; do
        limit=()
        [ "$name" = xclock ] && limit=(timeout 14)  # as long as the other two run
        # shellcheck disable=SC2086
        (
            TIMEFORMAT='%3U %3S %3R'
            { time /usr/bin/time -v -o "$tmp/$name.$run.time" "${limit[@]}" \
                env LD_PRELOAD="$faketime_lib" FAKETIME="$start" ${command[$name]} >/dev/null 2>&1; } 2>"$tmp/$name.$run.cpu"
        ) &
        pids+=($!)
    done
    wait "${pids[@]}" || true
    for name in "${names[@]}"; do
        awk '{ printf "%.3f\n", ($1 + $2) / $3 * 1000 }' "$tmp/$name.$run.cpu" >>"$tmp/$name.cpu"
        awk '{ print $3 }' "$tmp/$name.$run.cpu" >>"$tmp/$name.length"
        awk -F': ' '/Maximum resident set size/ { printf "%.1f\n", $2 / 1024 }' "$tmp/$name.$run.time" >>"$tmp/$name.rss"
        awk -F': ' -v length_s="$(awk '{ print $3 }' "$tmp/$name.$run.cpu")" \
            '/Voluntary context switches/ { printf "%.2f\n", $2 / length_s }' \
            "$tmp/$name.$run.time" >>"$tmp/$name.wakeups"
    done
done

echo "Ticks: $TICK_RUNS whole runs of the clock window on Xvfb" >&2
for run in $(seq "$TICK_RUNS"); do
    env LD_PRELOAD="$faketime_lib" FAKETIME="@$(date '+%F %H:%M'):01" \
        "$build/bench/tick_accuracy" 2>/dev/null | tail -n 1 >>"$tmp/ticks"
done

echo "Seconds shown: $SECOND_RUNS runs of the clock and the floor" >&2
for run in $(seq "$SECOND_RUNS"); do
    "$build/bench/second_shown" -- "$clock" 2>/dev/null >>"$tmp/seconds.clock" || true
    "$build/bench/second_shown" -- "$floor" 2>/dev/null >>"$tmp/seconds.floor" || true
done

echo "Updates: $UPDATE_RUNS rounds, each program alone under openbox, 3 ways" >&2
openbox --sm-disable >/dev/null 2>&1 &
openbox_pid=$!
sleep 1
declare -A updating=([clock]="$clock" [floor]="$floor" [floor-changed]="$floor --only-changed")
for run in $(seq "$UPDATE_RUNS"); do
    for mode in plain xtrace reader; do
        for name in clock floor floor-changed; do
            # shellcheck disable=SC2086
            bash bench/updates.sh "$mode" -- ${updating[$name]} 2>/dev/null | tail -n 1 >>"$tmp/updates.$name"
        done
    done
done
kill "$openbox_pid"; wait "$openbox_pid" 2>/dev/null || true

echo "Micro: Google Benchmark, Qt offscreen" >&2
QT_QPA_PLATFORM=offscreen "$build/bench/micro" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$tmp/micro.csv"

STARTUP_RUNS=$STARTUP_RUNS RUNS=$RUNS TICK_RUNS=$TICK_RUNS UPDATE_RUNS=$UPDATE_RUNS \
    bash bench/table.sh "$tmp"
# The Windows part, on an X server and a Wine prefix of its own.
[ "$BENCH_ONLY" = linux ] || BENCH_TMP=${BENCH_TMP:+$BENCH_TMP/windows} bash bench/windows.sh
