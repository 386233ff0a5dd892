#!/usr/bin/env bash
# The installer under Wine, in a fresh prefix of its own, run from a folder where a stand-in of
# every planted DLL lies beside it, as in a Downloads folder; it may load none of them.
# - On a Windows older than clock.exe's floor it refuses.
# - A silent install puts the clock under Program Files, with its Start-menu entry and its
#   uninstall record.
# - The installed clock, started by the probe with its clock held, ends itself at its mark.
# - A silent uninstall leaves nothing behind.
# Needs an X display for the clock.
# Usage: installer_test.sh SETUP_EXE CLOCK_EXE VERSION PROBE_EXE
set -uo pipefail
setup=$1 built=$2 version=$3 probe=$4
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../kit.sh"
scratch_dir work installer
log="$work/wine.log"
fresh_wine_prefix
run() { "$wine" "$@" </dev/null >>"$log" 2>&1; }

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\io.github.clock_developers.clock'
drive="$WINEPREFIX/drive_c"
dir="$drive/Program Files/Clock"
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Clock.lnk"

# Everything on drive C but the temporary folders, which Wine itself keeps changing.
snapshot() {
    (cd "$drive" && find . -path './users/*/Temp' -prune -o -path './windows/temp' -prune -o \
        -print | LC_ALL=C sort)
}
# The value of one entry of the uninstall record, as reg.exe prints it: "TYPE VALUE".
record() {
    "$wine" reg query "$uninstall_key" /v "$1" </dev/null 2>/dev/null | tr -d '\r' |
        awk -v name="$1" '$1 == name { $1 = ""; sub(/^ +/, ""); print }'
}

snapshot >"$work/before"

# Beside the setup exe: a stand-in of each planted DLL, which leaves a mark if it is loaded. The
# installer limits the DLL search to System32 as it starts (NSIS does); uxtheme aside: Wine's own
# user32 loads it by name before the installer's first instruction, Windows' has the system load
# it from System32 by its full path.
downloads="$work/downloads"
mkdir "$downloads"
cp "$setup" "$downloads/"
for dll in "$(dirname "$probe")"/stand_in/stand-ins/*.dll; do
    [ "$(basename "$dll")" = uxtheme.dll ] || cp "$dll" "$downloads/"
done
setup="$downloads/$(basename "$setup")"
loaded_stand_ins() { (cd "$downloads" && ls -- *.ran 2>/dev/null | sed 's/\.ran$//' | tr '\n' ' '); }

# Where clock.exe could not start, on a Windows older than the one it claims (Wine made Vista
# for the while), the installer refuses and installs nothing.
"$wine" reg add 'HKCU\Software\Wine' /v Version /d vista /f </dev/null >>"$log" 2>&1
run "$setup" /S
check "silent install on Windows Vista: refused, exit status" 1 "$?"
check "on Windows Vista: no clock folder" no "$([ -e "$dir" ] && echo yes || echo no)"
"$wine" reg delete 'HKCU\Software\Wine' /v Version /f </dev/null >>"$log" 2>&1

# Its loads traced: each DLL it loaded that Windows would look for beside it must be planted.
WINEDEBUG=-all,+pid,+loaddll "$wine" "$setup" /S </dev/null >>"$log" 2>"$work/install.trace"
check "silent install: exit status" 0 "$?"
check "installed clock.exe is the built one" yes "$(cmp -s "$built" "$dir/clock.exe" && echo yes)"
check "installed files" "LICENSE.txt clock.exe uninstall.exe" "$(cd "$dir" && echo *)"
check "stand-ins beside the setup exe loaded into it ($(cd "$downloads" && echo *.dll))" "" \
    "$(loaded_stand_ins)"
echo "     the setup exe loaded: $(bash "$here/loaded_dlls.sh" "$work/install.trace" \
    "$(basename "$setup")" | tr '\n' ' ')"
# Its own: NSIS's System plugin, which it unpacks and loads by its full path.
check "DLLs the setup exe loaded that planted_dlls.txt does not name" "" \
    "$(bash "$here/loaded_dlls.sh" "$work/install.trace" "$(basename "$setup")" --not-planted \
        system | tr '\n' ' ')"

# Held at second 07 until its window shows it, then left alone: it ends itself at second 15.
# It runs while the uninstall record is read.
bash "$here/probe.sh" "$probe" selfend 'C:\Program Files\Clock\clock.exe' </dev/null \
    >"$work/probe.log" 2>>"$log" &
probe_pid=$!

check "Start-menu shortcut" yes "$([ -f "$shortcut" ] && echo yes)"
check "the shortcut starts the installed clock" yes \
    "$(grep -aqF 'C:\Program Files\Clock\clock.exe' "$shortcut" && echo yes)"
check "DisplayName" "REG_SZ Clock" "$(record DisplayName)"
check "DisplayVersion" "REG_SZ $version" "$(record DisplayVersion)"
check "Publisher" "REG_SZ The clock developers" "$(record Publisher)"
check "DisplayIcon" 'REG_SZ C:\Program Files\Clock\clock.exe' "$(record DisplayIcon)"
check "UninstallString" 'REG_SZ "C:\Program Files\Clock\uninstall.exe"' "$(record UninstallString)"
installed_kib=$(($(cat "$dir"/* | wc -c) / 1024))
check "EstimatedSize (KiB of the installed files)" "REG_DWORD $(printf '0x%x' "$installed_kib")" \
    "$(record EstimatedSize)"

wait "$probe_pid"
check "installed clock, started by the probe: ends itself at its mark, with status 0" 0 "$?"
sed 's/^/    /' "$work/probe.log"

# The uninstaller runs from a copy in the temporary folder and returns at once: wait for the
# copy, then restart the prefix, which deletes that copy, as a restart of Windows does.
run 'C:\Program Files\Clock\uninstall.exe' /S
check "silent uninstall: exit status" 0 "$?"
timeout 60 wineserver -w
wineboot -r </dev/null >>"$log" 2>&1
wineserver -w
check "uninstall record gone" "" "$(record DisplayName)"
check "no registry entry names the clock" 0 \
    "$(cat "$WINEPREFIX"/*.reg | grep -ciE 'clock_developers|Program Files\\\\+Clock')"
check "files and folders on drive C as before the install" "" \
    "$(snapshot | diff "$work/before" - | grep '^[<>]')"
check "no files left in the temporary folders" "" \
    "$(find "$drive/users"/*/Temp "$drive/windows/temp" -type f 2>/dev/null)"

checks_summary || { echo "--- Wine's output"; cat "$log"; exit 1; }
