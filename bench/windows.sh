#!/usr/bin/env bash
# Benchmarks clock.exe against its floor (bench/floor_win32) under Wine, side by side in one run:
# one Xvfb, one Wine prefix, one persistent wine server. Prints one Markdown table
# (bench/windows_table.sh). Run by hand as root on Debian 12, alone or from bench/run.sh:
#   bash bench/windows.sh          or   BENCH_ONLY=windows bash bench/run.sh
# CLOCK_EXE and FLOOR_EXE name the two exes; by default the windows preset builds them.
# WIN_RUNS (default 5) sets the whole runs per program, WIN_STARTUP_RUNS (default 20) the
# start-ups, WIN_SECOND_RUNS (default 3) the runs for how late a new second shows.
#
# Methods (bench/README.md says more):
# - Each program runs alone, one after the other, so that what the wine server does meanwhile
#   is on that program's account; the two take turns, run after run.
# - Every start is at second 1 of a quarter minute of the program's clock (libfaketime, "@…:01",
#   preloaded into Wine as the tests do), so that the program ends itself 14 s later.
# - Whole runs: from /proc, at 2 s and at 10 s after the start (seconds 3 and 11 of its clock):
#   CPU as the nanoseconds on the CPU of all the process's threads (task/*/schedstat) plus the
#   wine server's; wake-ups as the voluntary context switches of all its threads; and its peak
#   resident memory (VmHWM) at 10 s.
# - Start-up: bench/first_paint, from just before the start to the first frame whose time field
#   holds text, on the real clock (at any moment of a tenth, as a user starts it); one warm-up
#   run of each dropped.
# - Seconds shown: bench/second_shown on the real clock; clock.exe also with its menu held open
#   and with its window held in a move.
# - Wine's desktop process is up for the whole run, as Windows' desktop is (held in use by the
#   tests' probe, as scripts/test-windows.sh does): no start waits for one, and none ends with it.
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/kit.sh  # libfaketime, Xvfb and Wine, found and set up as the tests do
. bench/fonts.sh

WIN_RUNS=${WIN_RUNS:-5}
WIN_STARTUP_RUNS=${WIN_STARTUP_RUNS:-20}
WIN_SECOND_RUNS=${WIN_SECOND_RUNS:-3}

bash scripts/deps.sh run libx11-dev libxdamage-dev faketime fontconfig xdotool \
    mingw-w64 wine64 binutils-mingw-w64-x86-64

probe=build/windows/tests/win32/probe.exe
if [ -z "${CLOCK_EXE:-}" ] || [ -z "${FLOOR_EXE:-}" ] || [ ! -f "$probe" ]; then
    cmake --preset windows >&2
    cmake --build --preset windows -j "$(nproc)" --target clock_release floor_win32 probe >&2
fi
CLOCK_EXE=$(realpath "${CLOCK_EXE:-build/windows/release/clock.exe}")
FLOOR_EXE=$(realpath "${FLOOR_EXE:-build/windows/bench/floor_win32.exe}")
# The X watchers are Linux programs, from the Linux benchmark build.
build=build/bench
if [ ! -x "$build/bench/first_paint" ] || [ ! -x "$build/bench/second_shown" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLOCK_BENCH=ON \
        -DCLOCK_TESTS=OFF >&2
fi
cmake --build "$build" -j "$(nproc)" --target first_paint second_shown >&2
first_paint=$PWD/$build/bench/first_paint
second_shown=$PWD/$build/bench/second_shown

tmp=${BENCH_TMP:-$(mktemp -d)}
mkdir -p "$tmp"
holder=
cleanup() {
    [ -n "$holder" ] && kill "$holder" 2>/dev/null
    [ -n "${WINEPREFIX:-}" ] && { wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; }
    [ -n "${BENCH_TMP:-}" ] || rm -rf "$tmp"
}
at_exit cleanup

# -br: a window not drawn yet shows black, never text.
start_xvfb -br
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
bench_fonts "$tmp"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "Wine prefix" >&2
wine_make_prefix "$tmp/wine" >&2
wineserver -p  # one server for every run, so that none waits for one to start
"$wine" explorer.exe /desktop >/dev/null 2>&1 &
"$wine" "$probe" desktop >"$tmp/desktop-up" 2>/dev/null &
holder=$!
desktop_up() { [ -s "$tmp/desktop-up" ] || ended "$holder"; }
wait_until 60 desktop_up || true
[ -s "$tmp/desktop-up" ] || { echo "windows.sh: Wine's desktop did not come up" >&2; exit 1; }

# The processes of this prefix with that name (as /proc/PID/comm has it).
prefix_pids() {  # name
    local pid
    for pid in $(pgrep -x "$1"); do
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
            echo "$pid"
    done
    return 0
}
server=$(prefix_pids wineserver64 | head -n 1)
[ -n "$server" ] || server=$(prefix_pids wineserver | head -n 1)
[ -n "$server" ] || { echo "windows.sh: the wine server of $WINEPREFIX was not found" >&2; exit 1; }

names=(clock floor)
declare -A exe=([clock]=$CLOCK_EXE [floor]=$FLOOR_EXE)
# The environment of a program whose clock starts at second 1 of a minute when it starts.
held() {
    held=(env LD_PRELOAD="$libfaketime" FAKETIME="@$(date '+%F %H:%M'):01"
        FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1)
}

# Start-ups on the real clock, as a user starts a program: at any moment of a tenth. A clock held
# from second 1 would start every run at the same moment of its tenth, and clock.exe's first
# tick, which falls on a tenth, at the same distance from its start each time. Only seconds 0
# and 14 of a quarter minute are kept clear, where a first tick could end the run.
wait_for_safe_second() {
    local s
    while s=$((10#$(date +%S) % 15)) && { [ "$s" -lt 1 ] || [ "$s" -gt 13 ]; }; do sleep 0.2; done
}
echo "Start-up: $WIN_STARTUP_RUNS runs each, after one warm-up run" >&2
for run in $(seq 0 "$WIN_STARTUP_RUNS"); do
    for name in "${names[@]}"; do
        wait_for_safe_second
        read -r mapped shown < <("$first_paint" clock -- "$wine" "${exe[$name]}" \
            2>/dev/null || echo "nan nan")
        [ "$run" -eq 0 ] && continue
        echo "$mapped" >>"$tmp/$name.mapped"
        echo "$shown" >>"$tmp/$name.shown"
    done
done

# CPU in ns and voluntary context switches: of all the process's threads, of its main thread,
# and of the wine server; then the peak resident memory in kB.
sample() {  # pid
    local cpu switches main
    cpu=$(cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }')
    switches=$(cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }')
    main=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status")
    echo "$(date +%s.%N) $cpu $switches $main $(cut -d' ' -f1 "/proc/$server/schedstat")" \
        "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$server/status")" \
        "$(awk '/^VmHWM/ { print $2 }' "/proc/$1/status")"
}
sleep_until() {  # seconds since the epoch, with a fraction
    sleep "$(awk -v t="$1" -v now="$(date +%s.%N)" 'BEGIN { d = t - now; print (d > 0 ? d : 0) }')"
}

echo "Whole runs: $WIN_RUNS rounds of about 14 s per program, each alone" >&2
for run in $(seq "$WIN_RUNS"); do
    for name in "${names[@]}"; do
        held
        started=$(date +%s.%N)
        "${held[@]}" "$wine" "${exe[$name]}" >/dev/null 2>&1 &
        pid=$!
        sleep_until "$(awk -v t="$started" 'BEGIN { printf "%.3f", t + 2 }')"
        first=$(sample "$pid") || first=
        sleep_until "$(awk -v t="$started" 'BEGIN { printf "%.3f", t + 10 }')"
        last=$(sample "$pid") || last=
        wait_end "$pid" 30
        length=$(awk -v t="$started" -v now="$(date +%s.%N)" 'BEGIN { printf "%.2f", now - t }')
        echo "$end_status" >>"$tmp/$name.status"
        echo "$length" >>"$tmp/$name.length"
        if [ -z "$first" ] || [ -z "$last" ]; then
            echo "windows.sh: $name ended before it was measured" >&2
            continue
        fi
        awk -v a="$first" -v b="$last" -v out="$tmp/$name" 'BEGIN {
            split(a, p, " "); split(b, q, " "); t = q[1] - p[1]
            process = (q[2] - p[2]) / 1e6 / t; wineserver = (q[5] - p[5]) / 1e6 / t
            printf "%.3f\n", process + wineserver >>(out ".cpu")
            printf "%.3f\n", process >>(out ".cpu_process")
            printf "%.3f\n", wineserver >>(out ".cpu_server")
            printf "%.2f\n", (q[3] - p[3]) / t >>(out ".wakeups")
            printf "%.2f\n", (q[4] - p[4]) / t >>(out ".wakeups_main")
            printf "%.2f\n", (q[6] - p[6]) / t >>(out ".wakeups_server")
            print q[7] >>(out ".hwm") }'
    done
done

echo "Seconds shown: $WIN_SECOND_RUNS runs each on the real clock" >&2
for run in $(seq "$WIN_SECOND_RUNS"); do
    for way in clock floor clock-menu clock-move; do
        hold=()
        [ "$way" = clock-menu ] && hold=(--menu)
        [ "$way" = clock-move ] && hold=(--move)
        "$second_shown" "${hold[@]}" -- "$wine" "${exe[${way%%-*}]}" 2>/dev/null \
            >>"$tmp/seconds.$way" || true
    done
done

WIN_RUNS=$WIN_RUNS WIN_STARTUP_RUNS=$WIN_STARTUP_RUNS WIN_SECOND_RUNS=$WIN_SECOND_RUNS \
    CLOCK_EXE=$CLOCK_EXE LOAD="$load_before, then $(cut -d' ' -f1-3 /proc/loadavg)" \
    WINE_VERSION="$("$wine" --version)" bash bench/windows_table.sh "$tmp"
