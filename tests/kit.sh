# The shell tests' kit: source it. Checks and their summary, waiting, scratch folders with their
# clean-up, the held start of a program under libfaketime, and Wine with a fresh prefix.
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
# Its own variable has a name no caller uses, so that printf -v reaches the caller's.
scratch_dir() {  # variable, name: a new folder, removed at the end, its path in the variable
    local kit_scratch
    kit_scratch=$(mktemp -d "/tmp/clock-$2.XXXXXX")
    at_exit "rm -rf '$kit_scratch'"
    printf -v "$1" '%s' "$kit_scratch"
}

# --- libfaketime and the held start
libfaketime=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime\.so\.1$' | head -n 1)
# A program started through held_start reads its wall clock from FILE: first the start moment,
# standing still, however long the start takes; from held_release on it runs from that moment.
# Only the wall clock is faked, and file times stay real, so that caches keep working.
faked_env() {  # file: the environment (as env's arguments) of a program whose clock FILE holds
    echo "LD_PRELOAD=$libfaketime FAKETIME_TIMESTAMP_FILE=$1 FAKETIME_NO_CACHE=1" \
        "FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1"
}
# Starts the command in the background with its clock held at the moment (seconds since the
# epoch, a whole second), in the local time of this shell's TZ, which the command inherits.
# Sets held_pid.
held_start() {  # file, moment, command...
    local file=$1 moment=$2
    shift 2
    date -d "@$moment" '+%F %T' >"$file"
    echo "$moment" >"$file.moment"
    # shellcheck disable=SC2046  # the environment is a list of words
    env $(faked_env "$file") "$@" &
    held_pid=$!
}
# The first shown X window of a process with that title, waited for at most that long (60 s):
# a held clock waits for it too, so a slow start costs only time. Prints nothing if none came.
shown_window() {  # pid, title[, seconds]
    timeout "${3:-60}" xdotool search --sync --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null |
        head -n 1
}
# From now on the held clock runs on from its start moment, at the real clock's pace.
held_release() {  # file
    local file=$1 offset
    offset=$(awk -v now="$(date +%s.%N)" -v moment="$(cat "$file.moment")" \
        'BEGIN { printf "%+.6f", moment - now }')
    echo "$offset" >"$file.offset"
    echo "$offset" >"$file.new" && mv "$file.new" "$file"
}
# The held clock's time now, in seconds since the epoch, to the millisecond.
held_now() {  # file
    awk -v now="$(date +%s.%N)" -v offset="$(cat "$1.offset" 2>/dev/null || echo x)" \
        -v moment="$(cat "$1.moment")" \
        'BEGIN { if (offset == "x") printf "%.3f", moment; else printf "%.3f", now + offset }'
}
# The first quarter-minute mark after a moment, in seconds since the epoch.
next_mark() { echo $((($1 / 15 + 1) * 15)); }
# A moment at second SS of the coming minute, at least a minute from now, so that no held
# clock runs behind the real one.
moment_at_second() {  # second
    echo $((($(date +%s) / 60 + 1) * 60 + 10#$1))
}
# Checks that a run ended by itself at the mark, in that mark's own second of its clock: the
# second it ended in is the mark's, of the same minute.
check_end_at_mark() {  # what, mark, status, held clock's time at the end
    local what=$1 mark=$2 status=$3 ended=$4
    check "$what: ends with status 0" 0 "$status"
    check "$what: ends at its mark, in that second of its clock ($(awk -v e="$ended" -v m="$mark" \
        'BEGIN { printf "%+.3f", e - m }') s from the mark)" "$(date -d "@$mark" +%T)" \
        "$(date -d "@${ended%.*}" +%T)"
}

# --- Wine
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
# A fresh Wine prefix of its own in a scratch folder, with no offers to install Mono or Gecko and
# no menu entries for the host's desktop; Wine's processes end with the script, and hold none of
# the caller's pipes while they live.
fresh_wine_prefix() {
    local dir
    scratch_dir dir wine
    export WINEPREFIX="$dir/prefix" WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    export XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config"
    at_exit "wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1"
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
}
# Wine draws the window frames itself and waits for no window manager, of which a bare X server
# has none: there a window's end would wait 2 s for one to let it go.
wine_draws_frames() {
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
}
# A crash under Wine starts its debugger, winedbg, whose end at times leaves the crashed
# program's exit status 0, so that a crashed test could pass. With no debugger to start, a crash
# ends the program at once, with the low byte of its exception's code (5 for 0xC0000005) as its
# status and Wine's one-line report of it.
wine_without_crash_debugger() {
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
        /d no-crash-debugger.exe /f </dev/null >/dev/null 2>&1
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
    local dir backend=headless-backend.so xvfb
    scratch_dir dir weston
    mkdir -m 700 "$dir/run"
    kit_weston_config "$dir/weston.ini"
    weston_dir=$dir
    kit_weston_x=
    if [ "${1:-}" = input ]; then
        shift
        backend=x11-backend.so
        Xvfb -displayfd 3 -screen 0 1280x800x24 -dpi 96 -nolisten tcp 3>"$dir/display" \
            2>"$dir/xvfb.log" &
        xvfb=$!
        at_exit "kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null"
        wait_until 60 [ -s "$dir/display" ] || { echo "Xvfb did not start:"; cat "$dir/xvfb.log"; return 1; }
        kit_weston_x=:$(head -n 1 "$dir/display")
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
    # Its window holds the X server's focus, so that the keys go to it.
    [ -z "$kit_weston_x" ] || DISPLAY=$kit_weston_x xdotool windowfocus \
        "$(sed -n 's/.* output .*, window id \([0-9]*\)$/\1/p' "$dir/weston.log" | head -n 1)" \
        mousemove 1279 799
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
# (60 s, as shown_window); nothing if none came.
weston_window() {  # pid, title[, seconds]
    local deadline=$((SECONDS + ${3:-60})) found
    until found=$(weston_windows "$1" "$2" | head -n 1) && [ -n "$found" ]; do
        [ $SECONDS -ge "$deadline" ] && return 1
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
# A key pressed through the seat of "start_weston input".
weston_key() { DISPLAY=$kit_weston_x xdotool key "$@"; }
