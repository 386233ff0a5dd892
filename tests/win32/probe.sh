#!/usr/bin/env bash
# Runs probe.exe under Wine with libfaketime preloaded.
# - The held clock's file has no folder in its name: only a clock.exe started in the folder that
#   holds it reads the held clock; the probe and Wine's own processes keep the real one.
# - A clock.exe given by its Unix path is started as a copy with a stand-in of every planted DLL
#   beside it (planted_dlls.txt); the run fails if any of them was loaded.
# - An installed one, given by its Windows path, is started where it is.
# Usage: probe.sh PROBE_EXE CASE CLOCK_EXE [MENU_READER_DLL PICTURE_DIR]
. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
[ -n "$libfaketime" ] || { echo "FAIL libfaketime is not installed (Debian's package)"; exit 1; }
args=("$@")
if [ -f "$3" ]; then
    scratch_dir planted planted
    cp "$3" "$(dirname "$1")"/stand_in/stand-ins/*.dll "$planted/" || exit 1
    args[2]="$planted/$(basename "$3")"
fi
# shellcheck disable=SC2046  # the environment is a list of words
env $(faked_env held-clock) "$wine" "${args[@]}"
status=$?
# The probe ends with 0 or 1 once it has run its checks; a crash ends it with 5 (0xC0000005).
[ "$status" -le 1 ] || echo "FAIL probe.exe ${*:2}: ended with status $status under Wine"
if [ -n "${planted:-}" ]; then
    ran=$(cd "$planted" && ls -- *.ran 2>/dev/null | sed 's/\.ran$//' | tr '\n' ' ')
    if [ -n "$ran" ]; then
        echo "FAIL stand-ins beside clock.exe loaded into it: $ran"
        [ "$status" -ne 0 ] || status=1
    else
        echo "ok   no stand-in beside clock.exe loaded: $(cd "$planted" && echo *.dll)"
    fi
fi
exit "$status"
