#!/usr/bin/env bash
# The program with no display to open: one line on standard error that says so, and status 1
# (no abort, no core dump). With a platform the user chose, or a display that answers where Qt's
# platform plugins are missing, Qt's own words pass through.
#   no_display_test.sh CLOCK QT_PLATFORM_PLUGINS_FOLDER
set -u
clock=$(realpath "$1")
platforms=$2
. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
scratch_dir work no-display
chmod 700 "$work"
mkdir "$work/no-plugins"
start_xvfb || exit 1
live=$DISPLAY
start_weston >"$work/weston.out" 2>&1 || { cat "$work/weston.out"; exit 1; }
compositor="WAYLAND_DISPLAY=$WAYLAND_DISPLAY XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR XDG_SESSION_TYPE=wayland"
# The command with an empty folder over Qt's platform plugins, in a mount namespace of its own.
without_plugins() {
    unshare --mount --propagation private bash -c 'mount --bind "$1" "$2" && exec "${@:3}"' \
        - "$work/no-plugins" "$platforms" "$@"
}

# An X display number with no server behind it.
number=999
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done

# name | environment (unset first, then set) | the first line of standard error | how many lines
# | what it runs under
cases=(
    "nothing set|-u DISPLAY -u WAYLAND_DISPLAY|clock: no display to show its window on (neither DISPLAY nor WAYLAND_DISPLAY is set)|1"
    "an X display that cannot be opened|-u WAYLAND_DISPLAY DISPLAY=:$number|clock: no display to show its window on (cannot open DISPLAY=\":$number\")|1"
    "a Wayland display that cannot be opened|-u DISPLAY WAYLAND_DISPLAY=clock-none XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR=$work|clock: no display to show its window on (cannot open WAYLAND_DISPLAY=\"clock-none\")|1"
    "the user's own platform|-u WAYLAND_DISPLAY DISPLAY=:$number QT_QPA_PLATFORM=xcb|qt.qpa.xcb: could not connect to display :$number|more"
    "an X display that answers, no platform plugins|-u WAYLAND_DISPLAY DISPLAY=$live|qt.qpa.plugin: Could not find the Qt platform plugin \"xcb\" in \"\"|more|without_plugins"
    "a Wayland display that answers, no platform plugins|-u DISPLAY $compositor|qt.qpa.plugin: Could not find the Qt platform plugin \"wayland\" in \"\"|more|without_plugins"
    "an X display that answers, no platform plugins, the user's platform|-u WAYLAND_DISPLAY DISPLAY=$live QT_QPA_PLATFORM=xcb|qt.qpa.plugin: Could not find the Qt platform plugin \"xcb\" in \"\"|more|without_plugins"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name environment first lines under <<<"$case"
    # shellcheck disable=SC2086  # the environment is a list of words
    (cd "$work" && ulimit -c unlimited && $under env -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
        $environment timeout 20 "$clock" >"$work/out" 2>"$work/err")
    status=$?
    check "$name: exits with status 1" 1 "$status"
    check "$name: writes nothing on standard output" "" "$(cat "$work/out")"
    check "$name: standard error says" "$first" "$(head -n 1 "$work/err")"
    count=$(wc -l <"$work/err")
    [ "$lines" = more ] && [ "$count" -gt 1 ] && count=more
    check "$name: lines on standard error" "$lines" "$count"
    if [ "$under" = without_plugins ]; then
        check "$name: Qt says it could not start its platform" yes \
            "$(yes_no grep -q '^This application failed to start because no Qt platform plugin could be initialized' "$work/err")"
    fi
    check "$name: leaves no core dump" "" "$(cd "$work" && ls core* 2>/dev/null)"
done

checks_summary
