#!/usr/bin/env bash
# A zone case of probe.exe, the probe and through it the clock in the Unix zone TZ, which Wine
# takes Windows' zone from. Each Wine process writes its zone into the prefix's registry as it
# starts: a process in this machine's zone puts the prefix's back afterwards.
# Usage: zone_test.sh TZ PROBE_EXE CASE CLOCK_EXE
. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
zone=$1
shift
TZ=$zone bash "$kit_dir/win32/probe.sh" "$@"
status=$?
env -u TZ "$wine" reg query 'HKLM\System\CurrentControlSet\Control\TimeZoneInformation' \
    /v TimeZoneKeyName </dev/null >/dev/null 2>&1
exit "$status"
