#!/usr/bin/env bash
# CTest's emulator for the GoogleTest programs of the Windows build: runs one under Wine, and if
# it fails, says how, also when it ended before it printed a word. GoogleTest's own mark of a
# run under way (TEST_PREMATURE_EXIT_FILE) tells an end halfway through, whatever the status;
# Wine's own error messages are on, and the status is read as Wine gives it.
# Usage: under_wine.sh PROGRAM ARGS...
. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
scratch_dir work wine-test
export TEST_PREMATURE_EXIT_FILE="$work/running"
export WINEDEBUG=-all,err+all
"$wine" "$@"
status=$?
# GoogleTest ends with 0 or 1 once it has run; any other end is told here.
meaning() {
    case $1 in
        0) echo "0" ;;
        5) echo "5: 0xC0000005, an access violation, if Wine ended it" ;;
        53) echo "53: 0xC0000135, a DLL not found, if Wine ended it" ;;
        *) echo "$1: the low byte of the program's or Wine's status" ;;
    esac
}
if [ -e "$TEST_PREMATURE_EXIT_FILE" ] || { [ "$status" -ne 0 ] && [ "$status" -ne 1 ]; }; then
    echo "FAIL $(basename "$1") ${*:2}: ended with status $(meaning "$status")"
    [ -e "$TEST_PREMATURE_EXIT_FILE" ] && echo "     before GoogleTest finished its run"
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
