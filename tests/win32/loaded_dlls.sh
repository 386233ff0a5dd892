#!/usr/bin/env bash
# The DLLs that the processes of one exe loaded, from a trace of Wine's loaddll channel taken
# with +pid: each name once, lower case, without ".dll" (a driver keeps its ending), the exe
# itself left out.
# Usage: loaded_dlls.sh TRACE EXE_NAME
trace=$1 exe=$2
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
