#!/usr/bin/env bash
# The portable zip: clock.exe as built, the licence and a read-me in Windows' line ends, each
# stamped with the same fixed time.
# Usage: zip_test.sh ZIP CLOCK_EXE LICENSE VERSION
set -uo pipefail
zip=$1 built=$2 license=$3 version=$4
. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
scratch_dir work zip

check "zip's files, in order" "clock.exe LICENSE.txt README.txt" "$(unzip -Z1 "$zip" | xargs)"
unzip -q "$zip" -d "$work"
check "clock.exe is the built one" yes "$(cmp -s "$built" "$work/clock.exe" && echo yes)"
check "LICENSE.txt is the licence, in CRLF lines" yes \
    "$(sed 's/$/\r/' "$license" | cmp -s - "$work/LICENSE.txt" && echo yes)"
check "README.txt names the version" yes \
    "$(grep -q "^Clock $version for Windows" "$work/README.txt" && echo yes)"
check "README.txt lines all end in CRLF" "$(wc -l <"$work/README.txt")" \
    "$(grep -c $'\r$' "$work/README.txt")"
check "one time stamp for all the files" 1 "$(zipinfo -T "$zip" | awk '/^-/ { print $7 }' |
    sort -u | wc -l)"
check "file modes" "-rw-r--r-- -rw-r--r-- -rw-r--r--" \
    "$(zipinfo "$zip" | awk '/^-/ { print $1 }' | xargs)"
checks_summary
