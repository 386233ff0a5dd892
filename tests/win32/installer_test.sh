#!/usr/bin/env bash
# The installer under Wine, in a fresh prefix of its own: a silent install puts the clock under
# Program Files with its Start-menu entry and uninstall record; the installed clock runs and
# ends itself; a silent uninstall leaves nothing behind. Needs an X display for the clock.
# Usage: installer_test.sh SETUP_EXE CLOCK_EXE VERSION
set -uo pipefail
setup=$1 built=$2 version=$3
. "$(dirname "$0")/../checks.sh"

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
# No Mono or Gecko offers, and no menu entries for the host's desktop from the shortcut.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
log="$work/wine.log"
# Wine's own processes end with the test, and hold none of CTest's pipes while they live.
finish() {
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    rm -rf "$work"
}
trap finish EXIT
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

wineboot -i </dev/null >>"$log" 2>&1
wineserver -w
snapshot >"$work/before"

run "$setup" /S
check "silent install: exit status" 0 "$?"
wineserver -w
check "installed clock.exe is the built one" yes "$(cmp -s "$built" "$dir/clock.exe" && echo yes)"
check "installed files" "LICENSE.txt clock.exe uninstall.exe" "$(cd "$dir" && echo *)"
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

# Left alone, the clock ends itself at the next quarter minute, within about 15 s.
timeout 40 "$wine" 'C:\Program Files\Clock\clock.exe' </dev/null >>"$log" 2>&1
status=$?
second=$(date +%-S)
check "installed clock: exit status when it ends itself" 0 "$status"
# Wine takes a moment to see a process out, longer on a busy machine.
check "installed clock ended at a quarter minute (or up to 5 s after)" yes \
    "$([ $((second % 15)) -le 5 ] && echo yes || echo "no, at second $second")"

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
