#!/usr/bin/env bash
# The DLLs that the processes of one exe loaded, from a trace of Wine's loaddll channel taken
# with +pid: each name once, lower case, without ".dll" (a driver keeps its ending), the exe
# itself left out.
# With --not-planted, only those that Windows would look for beside the exe and that
# planted_dlls.txt does not name: no KnownDLL, none that Windows takes from System32 as a
# KnownDLL's own import (kernelbase of kernel32, combase of ole32), nor Wine's own DLLs that its
# user32, sechost, shlwapi and the rest import (ucrtbase, version, win32u, zlib1, shcore, which
# is a KnownDLL of Windows 10 and missing on Windows 7; its X11 driver), nor the test's own
# DLLs that it names (OWN_DLL, without ".dll").
# Usage: loaded_dlls.sh TRACE EXE_NAME [--not-planted OWN_DLL...]
here=$(dirname "${BASH_SOURCE[0]}")
trace=$1 exe=$2
if [ "${3:-}" = --not-planted ]; then
    bash "$0" "$trace" "$exe" | grep -vxF -f <(
        grep -v '^#' "$here/known_dlls.txt"
        awk '/^[a-z]/ { print $1 }' "$here/planted_dlls.txt"
        printf '%s\n' kernelbase combase ucrtbase version win32u zlib1 shcore \
            winex11.drv "${@:4}"
    )
    exit 0
fi
awk -v exe="$exe" '
    /:trace:loaddll:/ && match($0, /Loaded L"[^"]*"/) {
        path = tolower(substr($0, RSTART + 9, RLENGTH - 10))
        sub(/.*\\/, "", path)
        split($0, fields, ":")
        if (path == tolower(exe)) ofExe[fields[1]] = 1
        else loaded[fields[1], path] = 1
    }
    END {
        for (key in loaded) {
            split(key, parts, SUBSEP)
            if (parts[1] in ofExe) { sub(/\.dll$/, "", parts[2]); print parts[2] }
        }
    }' "$trace" | sort -u
