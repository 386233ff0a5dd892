#!/usr/bin/env bash
# clock.exe's figures beside its floor's, from what bench/windows.sh gathered in FOLDER, as
# Markdown: medians, ratios, each target's verdict, and clock.exe's size by section.
#   windows_table.sh FOLDER   with WIN_RUNS, WIN_STARTUP_RUNS, WIN_SECOND_RUNS, CLOCK_EXE, LOAD
#                             and WINE_VERSION as the run had them
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$1

median() { awk '$1 != "nan"' | sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
fig() { if [ -s "$tmp/$1.$2" ]; then median <"$tmp/$1.$2"; else echo nan; fi; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "nan" || b + 0 == 0) print "nan"; else printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN {
    print (v == "nan" ? "missed (no figure)" : v + 0 <= limit + 0 ? "met" : "missed") }'; }
row() { echo "| $* |"; }
# label, file suffix, format, the ratio's bound (empty: for reference)
pair_row() {
    local c f r
    c=$(printf "$3" "$(fig clock "$2")")
    f=$(printf "$3" "$(fig floor "$2")")
    r=$(ratio "$c" "$f")
    if [ -n "$4" ]; then
        row "$1 | $c | $f | $r | ≤ $4 | $(verdict "$r" "$4")"
    else
        row "$1 | $c | $f | $r | | "
    fi
}

# How late each new second showed, over all runs' lines of second_shown, as "p50 largest
# largest-without count-left-out seconds runs". Wine shows one second of a run about 500 ms
# late (bench/README.md); the largest is given without it too: at most one second per run, and
# only one 400 ms late or more, is left out.
lateness() {  # file
    local lines all rest
    lines=$(grep -o 'shown=[^ ]*' "$1" 2>/dev/null | cut -d= -f2 || true)
    [ -n "$lines" ] || { echo "nan nan nan 0 0 0"; return; }
    all=$(tr ',' '\n' <<<"$lines" | sort -g)
    # Each run's seconds but its latest, where that came 400 ms late or more.
    rest=$(awk -F, '{ top = 1; for (i = 2; i <= NF; i++) if ($i + 0 > $top + 0) top = i
                      for (i = 1; i <= NF; i++) if (i != top || $top + 0 < 400) print $i }' \
        <<<"$lines" | sort -g)
    awk -v runs="$(wc -l <<<"$lines")" -v kept="$(wc -l <<<"$rest")" \
        -v without="$(tail -n 1 <<<"$rest")" '{ v[NR] = $1 } END {
        printf "%.2f %.2f %.2f %d %d %d\n", v[int(0.5 * NR + 0.999999)], v[NR], without,
            NR - kept, NR, runs }' <<<"$all"
}
seconds_row() {  # label, file, judged (yes: the targets' verdicts)
    local p50 largest without left count runs verdicts=""
    read -r p50 largest without left count runs < <(lateness "$2")
    if [ "$3" = yes ]; then
        verdicts="p50 ≤ 2: $(verdict "$p50" 2); largest without Wine's late second ≤ 10: $(verdict "$without" 10)"
    fi
    row "$1 | $runs runs, $count seconds | $p50 | $largest | $without ($left left out) | $verdicts"
}

cpu_model=$(grep -m 1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
failed=$(cat "$tmp"/clock.status "$tmp"/floor.status 2>/dev/null | grep -cvx 0 || true)
echo
echo "clock.exe and its floor under Wine, $(date -u '+%F %H:%M UTC'), $(nproc) CPUs ($cpu_model), load average ${LOAD:-unknown};"
echo "${WINE_VERSION:-Wine}, Xvfb 1280x800x24 at 96 dpi, one prefix, one persistent wine server; each program alone, the two in turn;"
echo "medians of $WIN_STARTUP_RUNS start-ups and $WIN_RUNS whole runs per program, over seconds 3 to 11 of each run's clock."
echo
row "figure | clock.exe | floor | clock.exe ÷ floor | target | verdict"
row "--- | ---: | ---: | ---: | --- | ---"
pair_row "start-up to the first tick shown (ms)" shown "%.1f" 1.00
pair_row "start-up to the window mapped (ms), for reference" mapped "%.1f" ""
pair_row "CPU per second of running, the process and the wine server's share (ms/s)" cpu "%.2f" 1.30
pair_row "of which the process (ms/s)" cpu_process "%.2f" ""
pair_row "of which the wine server (ms/s)" cpu_server "%.2f" ""
pair_row "wake-ups per second (voluntary context switches, all threads)" wakeups "%.1f" 1.00
pair_row "of which the main thread" wakeups_main "%.1f" ""
pair_row "the wine server's wake-ups per second meanwhile" wakeups_server "%.1f" ""
pair_row "peak resident memory (VmHWM, kB)" hwm "%.0f" 1.10
pair_row "length of a whole run (s), for reference" length "%.2f" ""
[ "$failed" -eq 0 ] || echo "| whole runs that did not end by themselves with status 0 | $failed | | | none | missed |"

echo
echo "How late each new second shows in the time field (ms past the second's start), on the real clock:"
echo
row "program | runs, seconds | p50 | largest | largest without Wine's late second | target"
row "--- | --- | ---: | ---: | ---: | ---"
seconds_row "clock.exe" "$tmp/seconds.clock" yes
seconds_row "floor (free-running 100 ms timer)" "$tmp/seconds.floor" no
seconds_row "clock.exe, its menu held open" "$tmp/seconds.clock-menu" no
seconds_row "clock.exe, its window held in a move" "$tmp/seconds.clock-move" no

echo
echo "clock.exe stripped ($(basename "$CLOCK_EXE")), by section (bytes of content; the file adds headers and alignment):"
echo
row "part | sections | bytes"
row "--- | --- | ---:"
sections=$(x86_64-w64-mingw32-objdump -h "$CLOCK_EXE" | awk '$1 ~ /^[0-9]+$/ { print $2, $3 }' |
    while read -r name hex; do echo "$name $((16#$hex))"; done)
part() {  # label, section names...
    local label=$1
    shift
    local names="$*"
    row "$label | ${names// /, } | $(awk -v want=" $* " 'index(want, " " $1 " ") { s += $2 } END { printf "%d", s }' <<<"$sections")"
}
part "code" .text
part "read-only data" .rdata
part "resources (icons, the About picture, the manifest, the version)" .rsrc
part "unwind tables" .pdata .xdata
part "imports" .idata
part "data, its run-time's tables and relocations" .data .CRT .tls .reloc
size=$(stat -c %s "$CLOCK_EXE")
row "the whole file | | $size ($(verdict "$size" 250000) ≤ 250 KB)"
