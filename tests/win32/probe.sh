#!/usr/bin/env bash
# Runs probe.exe under Wine with libfaketime preloaded. The held clock's file has no folder in
# its name: a clock.exe that the probe starts in the folder where it writes that file reads its
# wall clock there, while the probe and Wine's own processes, in other folders, keep the real one.
# Usage: probe.sh PROBE_EXE CASE CLOCK_EXE [MENU_READER_DLL PICTURE_DIR]
. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
[ -n "$libfaketime" ] || { echo "FAIL libfaketime is not installed (Debian's package)"; exit 1; }
# shellcheck disable=SC2046  # the environment is a list of words
env $(faked_env held-clock) "$wine" "$@"
status=$?
# The probe ends with 0 or 1 once it has run its checks; a crash ends it with 5 (0xC0000005).
[ "$status" -le 1 ] || echo "FAIL probe.exe ${*:2}: ended with status $status under Wine"
exit "$status"
