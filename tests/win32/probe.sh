#!/usr/bin/env bash
# Runs probe.exe under Wine with libfaketime preloaded.
# - The held clock's file has no folder in its name: only a clock.exe started in the folder that
#   holds it reads the held clock; the probe and Wine's own processes keep the real one.
# - A clock.exe given by its Unix path is started as a copy with a stand-in of every planted DLL
#   beside it (planted_dlls.txt); the run fails if any of them was loaded. Its loads are traced
#   (Wine's loaddll channel), and the run fails too if clock.exe loaded a DLL that Windows would
#   look for beside it and planted_dlls.txt does not name.
# - An installed one, given by its Windows path, is started where it is.
# Usage: probe.sh PROBE_EXE CASE CLOCK_EXE [MENU_READER_DLL PICTURE_DIR]
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../kit.sh"
[ -n "$libfaketime" ] || { echo "FAIL libfaketime is not installed (Debian's package)"; exit 1; }
args=("$@")
trace=/dev/null
if [ -f "$3" ]; then
    scratch_dir planted planted
    cp "$3" "$(dirname "$1")"/stand_in/stand-ins/*.dll "$planted/" || exit 1
    # Wine's own user32 loads uxtheme by its bare name, where Windows' has the system load it by
    # its full path; only where the search cannot be limited does that reach the exe's folder.
    [ "$2" != searchfallback ] || rm "$planted/uxtheme.dll"
    args[2]="$planted/$(basename "$3")"
    trace=$planted/loads.trace
fi
# shellcheck disable=SC2046  # the environment is a list of words
WINEDEBUG=${WINEDEBUG:+$WINEDEBUG,}+pid,+loaddll env $(faked_env held-clock) "$wine" "${args[@]}" \
    2>"$trace"
status=$?
# The probe ends with 0 or 1 once it has run its checks; a crash ends it with 5 (0xC0000005).
[ "$status" -le 1 ] || echo "FAIL probe.exe ${*:2}: ended with status $status under Wine"
if [ -n "${planted:-}" ]; then
    grep -v ':trace:loaddll:' "$trace" >&2
    ran=$(cd "$planted" && ls -- *.ran 2>/dev/null | sed 's/\.ran$//' | tr '\n' ' ')
    if [ -n "$ran" ]; then
        echo "FAIL stand-ins beside clock.exe loaded into it: $ran"
        [ "$status" -ne 0 ] || status=1
    else
        echo "ok   no stand-in beside clock.exe loaded: $(cd "$planted" && echo *.dll)"
    fi
    # The probe's own, which it loads into clock.exe by their full paths (planted: dllsearch's
    # copy of menu_reader).
    unplanted=$(bash "$here/loaded_dlls.sh" "$trace" clock.exe --not-planted menu_reader \
        colour_setter planted | tr '\n' ' ')
    if [ -n "$unplanted" ]; then
        echo "FAIL DLLs clock.exe loaded that planted_dlls.txt does not name: $unplanted"
        [ "$status" -ne 0 ] || status=1
    else
        echo "ok   every DLL clock.exe loaded is planted or Windows' own: $(bash "$here/loaded_dlls.sh" \
            "$trace" clock.exe | tr '\n' ' ')"
    fi
fi
exit "$status"
