# The shell tests' kit: source it. Checks and their summary, waiting, scratch folders with their
# clean-up, an X display and session of a script's own, the held clock of a program under
# libfaketime with the end at a quarter-minute mark judged on it, and Wine with its prefix.
# Bash only; it sets no shell options of its own.

# --- checks: call check for each, end with checks_summary
passes=0
failures=0
check() {  # name, expected, actual
    if [ "$2" = "$3" ]; then
        passes=$((passes + 1)); echo "ok   $1"
    else
        failures=$((failures + 1)); echo "FAIL $1: expected '$2', got '$3'"
    fi
}
# The closing line, and the status: failed if any check failed or none ran.
checks_summary() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ] && [ "$passes" -gt 0 ]
}
# "yes" if the command succeeds; else what it printed, then "no", so that a failed check shows why.
yes_no() {
    local out
    out=$("$@" 2>&1) && { echo yes; return; }
    [ -z "$out" ] || echo "$out"
    echo no
}

# --- waiting
wait_until() {  # seconds (may have a fraction), command...: polls the command until it succeeds
    local deadline
    deadline=$(awk -v now="$(date +%s%N)" -v s="$1" 'BEGIN { printf "%.0f", now / 1e6 + s * 1000 }')
    shift
    until "$@"; do
        [ "$(($(date +%s%N) / 1000000))" -ge "$deadline" ] && return 1
        sleep 0.05
    done
}

# Whether the command prints the text, or a number at least that: for wait_until, which runs its
# command afresh at each poll, where a "$(...)" among its arguments is read once, before the first.
prints() { [ "$("${@:2}")" = "$1" ]; }  # text, command...
prints_at_least() { [ "$("${@:2}")" -ge "$1" ] 2>/dev/null; }  # number, command...
# Whether a child process of this shell has ended.
ended() { ! kill -0 "$1" 2>/dev/null; }
# Waits at most that long for a child process of this shell to end, and sets end_status to its
# exit status, or to "running" after ending it when it had not. Not in a subshell: only this
# shell can wait for its child.
wait_end() {  # pid, seconds
    if wait_until "$2" ended "$1"; then
        wait "$1"
        end_status=$?
    else
        kill "$1" 2>/dev/null
        wait "$1" 2>/dev/null
        end_status=running
    fi
}

# --- clean-up: what at_exit is given runs when the script ends, the last given first
kit_exit_commands=()
at_exit() { kit_exit_commands=("$1" "${kit_exit_commands[@]}"); }
kit_run_exit_commands() {
    local command
    for command in "${kit_exit_commands[@]}"; do eval "$command"; done
}
trap kit_run_exit_commands EXIT

# --- nothing left running, however the script ends
# - Every process the script starts carries its mark in its environment, however it forks or
#   leaves the script's process group (dbus-daemon --fork, the buses that a bus starts).
# - A watcher outside the script's processes waits for it to end, then ends every process with
#   the mark and removes the scratch folders: CTest's timeout kills only the script and its
#   children, and no trap of the script's runs then.
kit_sweep() {  # mark: ends every process whose environment carries it, but this shell
    local pass proc entry found
    for pass in 1 2 3 4 5 6 7 8 9 10; do  # politely first, so that servers remove their sockets
        found=()
        for proc in /proc/[0-9]*; do
            [ "${proc#/proc/}" = "$BASHPID" ] && continue
            while IFS= read -r -d '' entry; do
                [[ "$entry" == CLOCK_KIT_MARKS=* ]] || continue
                [[ " ${entry#*=} " == *" $1 "* ]] && found+=("${proc#/proc/}")
                break
            done 2>/dev/null <"$proc/environ"
        done
        [ ${#found[@]} -gt 0 ] || return 0
        if [ "$pass" -le 5 ]; then kill -TERM "${found[@]}"
        else kill -KILL "${found[@]}"; fi 2>/dev/null
        sleep 0.4
    done
}
kit_watch() {  # pid, mark, file listing the scratch folders
    tail --pid="$1" -s 0.5 -f /dev/null
    kit_sweep "$2"
    local dir
    while IFS= read -r dir; do rm -rf --one-file-system "$dir"; done 2>/dev/null <"$3"
    rm -f "$3"
}
if [ "${kit_watched:-}" != "$$" ]; then
    kit_watched=$$
    kit_mark=clock-kit.$$.$(date +%s%N)
    kit_scratch_list=$(mktemp /tmp/clock-kit.XXXXXX)
    # Not a child of the script, so that CTest's end of it spares the watcher; holding none of
    # its output, which CTest reads to the end; and with no mark, so that the watcher of a
    # script that runs this one lets it finish.
    (env -u CLOCK_KIT_MARKS bash -c "$(declare -f kit_sweep kit_watch)
        kit_watch $$ $kit_mark $kit_scratch_list" </dev/null >/dev/null 2>&1 &)
    export CLOCK_KIT_MARKS="${CLOCK_KIT_MARKS:-} $kit_mark"
fi
# Its own variable has a name no caller uses, so that printf -v reaches the caller's.
scratch_dir() {  # variable, name: a new folder, removed at the end, its path in the variable
    local kit_scratch
    kit_scratch=$(mktemp -d "/tmp/clock-$2.XXXXXX")
    echo "$kit_scratch" >>"$kit_scratch_list"
    at_exit "rm -rf '$kit_scratch'"
    printf -v "$1" '%s' "$kit_scratch"
}

# --- an X display and session of the script's own
kit_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Starts Xvfb (1280x800x24 at 96 dpi, and the options given), exports DISPLAY, and ends it when
# the script ends. Fails, saying why, if it did not start. Sets xvfb_pid.
# - -displayfd: it picks its display itself; two runs of xvfb-run -a can pick the same one.
# - -noreset: a server whose last client leaves resets and meanwhile refuses new ones; that
#   client can be the accessibility bus's launcher, and under load the window manager and the
#   bus's registry met the reset.
start_xvfb() {  # [Xvfb options...]
    local dir
    scratch_dir dir xvfb
    Xvfb -displayfd 3 -screen 0 1280x800x24 -dpi 96 -nolisten tcp -noreset "$@" 3>"$dir/display" \
        2>"$dir/log" &
    xvfb_pid=$!
    at_exit "kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null"
    wait_until 60 [ -s "$dir/display" ] || { echo "Xvfb did not start:"; cat "$dir/log"; return 1; }
    export DISPLAY=:$(head -n 1 "$dir/display")
}
# An X server, a session bus (and through it the accessibility bus, started at once so that a
# program joins it from its start), a home and a runtime folder, all of the script's own and
# gone when it ends. Programs started from here on offer their windows to AT-SPI.
display_session() {  # [Xvfb options...]
    start_xvfb "$@" && a11y_session
}
# The same but the display: for a display of another kind (start_weston).
a11y_session() {
    local dir bus
    scratch_dir dir session
    mkdir -m 700 "$dir/run"
    export HOME=$dir XDG_RUNTIME_DIR=$dir/run QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1) ||
        { echo "the session bus did not start"; return 1; }
    export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
    at_exit "kill ${bus##*$'\n'} 2>/dev/null"
    a11y start || { echo "the accessibility bus did not start"; return 1; }
}
a11y() { /usr/bin/python3 "$kit_dir/e2e/a11y.py" "$@"; }
# The text that the field NAME of the program's window TITLE shows now, read through AT-SPI;
# nothing if there is no such window or field (yet, or any more).
shown_text() { a11y text "$1" "$2" 2>/dev/null; }  # title, name

# --- libfaketime and the held clock
libfaketime=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime\.so\.1$' | head -n 1)
# A program started through held_start reads its wall clock from FILE: the moment it holds,
# standing still however long anything takes, until held_step holds it at another. Only the
# wall clock is faked, and file times stay real, so that caches keep working.
faked_env() {  # file: the environment (as env's arguments) of a program whose clock FILE holds
    echo "LD_PRELOAD=$libfaketime FAKETIME_TIMESTAMP_FILE=$1 FAKETIME_NO_CACHE=1" \
        "FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1"
}
# Starts the command in the background with its clock held at the moment (seconds since the
# epoch), in the local time of this shell's TZ, which the command inherits. Sets held_pid.
held_start() {  # file, moment, command...
    local file=$1 moment=$2
    shift 2
    held_step "$file" "$moment"
    # shellcheck disable=SC2046  # the environment is a list of words
    env $(faked_env "$file") "$@" &
    held_pid=$!
}
# Holds the clock at another moment (seconds since the epoch, a fraction allowed), from the
# program's next reading of it on.
# Each file is written whole beside its place and moved there, so that no reader meets half of it.
held_step() {  # file, moment
    date -d "@$2" '+%F %T.%N' >"$1.new" && mv "$1.new" "$1"
    # The moment as given, for a test to read back what it holds.
    echo "$2" >"$1.moment.new" && mv "$1.moment.new" "$1.moment"
}
# The first shown X window of a process with that title, waited for at most that long (60 s):
# a held clock waits for it too, so a slow start costs only time. Prints nothing if none came.
shown_window() {  # pid, title[, seconds]
    timeout "${3:-60}" xdotool search --sync --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null |
        head -n 1
}
# The first quarter-minute mark after a moment (seconds since the epoch, a fraction allowed).
# Rounded down before 1970 too, where bash's division and a cut fraction round toward 0.
next_mark() {  # moment
    local whole=${1%%.*}
    [[ "$1" == -*.*[1-9]* ]] && whole=$((whole - 1))
    echo $((whole - (whole % 15 + 15) % 15 + 15))
}
# A moment at second SS of the coming minute, at least a minute from now, so that no held
# clock runs behind the real one.
moment_at_second() {  # second
    echo $((($(date +%s) / 60 + 1) * 60 + 10#$1))
}

# Waits until the command prints the text or the process ends, and says which: "shown",
# "ended", or, after a minute of neither, what the command printed last. A program on a held
# clock shows a step at its next tick; the minute only keeps a hung program from hanging the
# test.
kit_shown_or_ended() {  # pid, text, command...
    local pid=$1 text=$2 deadline=$((SECONDS + 60)) last
    shift 2
    while :; do
        last=$("$@")
        [ "$last" = "$text" ] && { echo shown; return; }
        # Not reaped yet, it is a zombie.
        { ended "$pid" || [ "$(ps -o stat= -p "$pid")" = Z ]; } && { echo ended; return; }
        [ $SECONDS -ge $deadline ] && { echo "shows '$last'"; return; }
        sleep 0.05
    done
}
# Nine tenths of a second after a whole second, before 1970 too, where "-1.9" is 1.9 s before.
kit_nine_tenths_after() {  # seconds since the epoch
    if [ "$1" -ge 0 ]; then echo "$1.9"; else echo "-$((-$1 - 1)).1"; fi
}
# Checks the end at a quarter-minute mark on a program started through held_start, judged by the
# clock it reads, never by when this looks. Sets end_status.
# - Held a tenth of a second before the mark, it shows that second; and it runs on: set back a
#   second, it shows the second before.
# - Held at the mark, it ends by itself with status 0, however long that takes.
# SHOWN prints what the time field shows now (hh:mm:ss, in this shell's TZ). The process must be
# a child of this shell, which reaps it.
check_stop_at_mark() {  # what, pid, file, mark, shown command...
    local what=$1 pid=$2 file=$3 mark=$4 before seen
    shift 4
    for before in 1 2; do
        # The second before the mark, then, set back, the one before that.
        held_step "$file" "$(kit_nine_tenths_after $((mark - before)))"
        seen=$(kit_shown_or_ended "$pid" "$(date -d "@$((mark - before))" +%T)" "$@")
        [ "$seen" = ended ] && { wait "$pid"; end_status=$?; seen="ended with status $end_status"; }
        if [ "$before" = 1 ]; then
            check "$what: held at $(date -d "@$((mark - 1))" +%T).9, it shows that second" shown "$seen"
        else
            check "$what: and runs on: set back a second, it shows $(date -d "@$((mark - 2))" +%T)" \
                shown "$seen"
        fi
        if [ "$seen" != shown ]; then
            [[ "$seen" == ended* ]] || { kill "$pid" 2>/dev/null; wait "$pid"; end_status=running; }
            return
        fi
    done
    held_step "$file" "$mark"
    wait_end "$pid" 60
    check "$what: ends at its mark, held at $(date -d "@$mark" +%T), by itself with status 0" 0 \
        "$end_status"
}

# --- Wine
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
# Wine's environment for the prefix in that folder, as every Windows test and benchmark runs:
# no offers to install Mono or Gecko, which we don't use, and no menu entries for the host's
# desktop.
wine_use_prefix() {  # folder
    export WINEPREFIX=$1 WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;$(kit_planted_dlls)=n,b"
}
# Windows takes a DLL that is no KnownDLL from the program's own folder first, where Wine takes
# its own: those that clock.exe and its installer import or load are searched for as Windows
# does ("native first"), so that a stand-in planted beside the program is loaded as there.
kit_planted_dlls() {
    awk '/^[a-z]/ { printf "%s%s", sep, $1; sep = "," }' "$kit_dir/win32/planted_dlls.txt"
}
# A TZ in the Windows processes' environment that disagrees with Windows' zone, as MSYS2 and
# Cygwin shells set one: the C runtime's local time would follow it, Windows' own does not.
# Wine takes Windows' zone from the Unix side, whose TZ it does not hand on; the user's
# environment in the registry reaches every Windows process, and no Unix one.
wine_disagreeing_tz() {
    local zone=PST8PDT
    case $(date +%z) in -08* | -07*) zone=JST-9 ;; esac
    "$wine" reg add 'HKCU\Environment' /v TZ /d "$zone" /f </dev/null >/dev/null 2>&1
}
# Makes that prefix, and uses it from now on.
# - Wine's own fonts, as Windows has its own: Tahoma for dialog text, Marlett for the frame
#   buttons. Debian ships them, but this Wine does not find them where they are.
# - Wine draws the window frames itself and waits for no window manager, of which a bare X
#   server has none: there a window's end would wait 2 s for one to let it go.
# - A crash under Wine starts its debugger, winedbg, whose end at times leaves the crashed
#   program's exit status 0, so that a crashed test could pass. With no debugger to start, a
#   crash ends the program at once, with the low byte of its exception's code (5 for
#   0xC0000005) as its status and Wine's one-line report of it.
# - A TZ that disagrees with Windows' zone (wine_disagreeing_tz).
wine_make_prefix() {  # folder
    wine_use_prefix "$1"
    mkdir -p "$WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
        /d no-crash-debugger.exe /f </dev/null >/dev/null 2>&1
    wine_disagreeing_tz
    local status=0
    wine_colour_scheme windows10 || status=1
    wineserver -w
    return "$status"
}
# The prefix's system colours from now on, for the programs started after it: a scheme of
# tests/win32/schemes (windows10: Windows 10's default, which every Windows test runs in, not
# Wine's own; hcblack and hcwhite: its High Contrast Black and White). Wine keeps the colours a
# program set with SetSysColors in a volatile key of its own that wins over the scheme's: they
# go.
wine_colour_scheme() {  # name
    local file="$kit_dir/win32/schemes/$1.reg"
    [ -f "$file" ] || { echo "no colour scheme $1"; return 1; }
    "$wine" reg delete 'HKCU\Software\Wine\Temporary System Parameters\Control Panel\Colors' /f \
        </dev/null >/dev/null 2>&1
    "$wine" reg import "Z:${file//\//\\}" </dev/null >/dev/null 2>&1 ||
        { echo "colour scheme $1 not written"; return 1; }
}
# A fresh Wine prefix of its own in a scratch folder; Wine's processes end with the script, and
# hold none of the caller's pipes while they live.
fresh_wine_prefix() {
    local dir
    scratch_dir dir wine
    export XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config"
    at_exit "wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1"
    wine_make_prefix "$dir/prefix"
}

# --- Wayland: a compositor of the script's own
kit_weston_config() {  # file: a plain background and no panel, lock, idle blanking or animation
    printf '%s\n' '[core]' 'idle-time=0' '[shell]' 'background-color=0xff3c6e8c' \
        'panel-position=none' 'locking=false' 'animation=none' 'close-animation=none' \
        'startup-animation=none' 'focus-animation=none' >"$1"
}
# Starts weston with its socket in a runtime folder of its own, exports WAYLAND_DISPLAY,
# XDG_RUNTIME_DIR and QT_QPA_PLATFORM=wayland, unsets DISPLAY, and stops it when the script ends
# (or at stop_weston). Headless, it has no seat: programs are driven through AT-SPI. With "input"
# first it runs on an Xvfb of its own through its X11 back end, whose seat takes xdotool's keys
# there (weston_key). Options after that go to weston (--scale=2).
# Its debug protocol is on, for screenshots and its scene graph. Sets weston_pid.
start_weston() {  # [input] [weston options...]
    local dir backend=headless-backend.so
    scratch_dir dir weston
    mkdir -m 700 "$dir/run"
    kit_weston_config "$dir/weston.ini"
    weston_dir=$dir
    kit_weston_x=
    if [ "${1:-}" = input ]; then
        shift
        backend=x11-backend.so
        # Wider than weston's window, so that the pointer can leave it (weston_click).
        start_xvfb -screen 0 1400x900x24 || return 1
        kit_weston_x=$DISPLAY
    fi
    DISPLAY=$kit_weston_x XDG_RUNTIME_DIR=$dir/run weston --backend=$backend --use-pixman \
        --width=1280 --height=800 --socket=wayland-clock --config="$dir/weston.ini" --debug \
        --log="$dir/weston.log" "$@" 2>"$dir/weston.err" &
    weston_pid=$!
    at_exit "stop_weston"
    export XDG_RUNTIME_DIR=$dir/run WAYLAND_DISPLAY=wayland-clock QT_QPA_PLATFORM=wayland
    unset DISPLAY
    # The scene graph answers once the compositor runs its loop.
    wait_until 60 weston_scene_graph_ok || { echo "weston did not start:"; cat "$dir/weston.log"; return 1; }
    # Its window holds the X server's focus, so that the keys go to it wherever the pointer is.
    [ -z "$kit_weston_x" ] || DISPLAY=$kit_weston_x xdotool windowfocus \
        "$(sed -n 's/.* output .*, window id \([0-9]*\)$/\1/p' "$dir/weston.log" | head -n 1)" \
        mousemove 1350 850
}
weston_scene_graph_ok() { ended "$weston_pid" && return 2; weston_scene_graph | grep -q '^Output'; }
weston_scene_graph() { timeout 10 weston-debug scene-graph 2>/dev/null; }
stop_weston() {
    [ -n "${weston_pid:-}" ] || return 0
    kill "$weston_pid" 2>/dev/null
    wait "$weston_pid" 2>/dev/null
    weston_pid=
}
# Where weston shows the windows of that title of a process: one line each, "x y width height"
# of the window with the frame Qt draws around it, then the same of the part inside that frame
# (the window's own, which it marks opaque), in the compositor's coordinates, and the surface's
# number, which a window built anew does not keep. None if it shows none.
weston_windows() {  # pid, title
    weston_scene_graph | awk -v pid="$1" -v title="$2" '
        /^\tView / {
            mine = index($0, "role xdg_toplevel, PID " pid ",") && index($0, "top-level window '\''" title "'\'' of ")
            surface = $0; sub(/.*surface ID /, "", surface); sub(/,.*/, "", surface)
        }
        mine && /^\t\tposition:/ { gsub(/[(),>-]/, " "); frame = $2 " " $3 " " $4 - $2 " " $5 - $3 }
        mine && /^\t\t\[opaque:/ { gsub(/[(),>:-]/, " "); print frame, $2, $3, $4 - $2, $5 - $3, surface; mine = 0 }'
}
# The first window of that title shown, as weston_windows gives it, waited for at most that long
# (60 s, as shown_window); nothing if none came, or the process ended first.
weston_window() {  # pid, title[, seconds]
    local deadline=$((SECONDS + ${3:-60})) found
    until found=$(weston_windows "$1" "$2" | head -n 1) && [ -n "$found" ]; do
        { [ $SECONDS -ge "$deadline" ] || ended "$1"; } && return 1
        sleep 0.1
    done
    echo "$found"
}
# The whole output as a picture, in its pixels (twice the coordinates at --scale=2).
weston_screenshot() {  # file
    local dir
    dir=$(mktemp -d "$weston_dir/shot.XXXXXX")
    (cd "$dir" && timeout 20 weston-screenshooter >/dev/null 2>&1) && mv "$dir"/*.png "$1"
    rm -rf "$dir"
    [ -s "$1" ]
}
# Through the seat of "start_weston input": a key, and a click at a point in weston's
# coordinates. Weston's X11 back end moves its pointer by how far the X pointer moved, and sets
# it where the X pointer is only when that enters its window: so the pointer comes in from
# outside for each click.
weston_key() { DISPLAY=$kit_weston_x xdotool key "$@"; }
weston_click() { DISPLAY=$kit_weston_x xdotool mousemove 1350 850 mousemove "$1" "$2" click 1; }  # x, y
