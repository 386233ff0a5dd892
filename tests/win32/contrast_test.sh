#!/usr/bin/env bash
# The colour tests again in Windows 10's High Contrast Black and High Contrast White.
# - For each, the prefix's colours are changed once (tests/kit.sh's wine_colour_scheme), and the
#   backend's colour tests and the probe's colours case expect them as schemes.h has them.
# - Windows 10's colours are set back at the end.
# - The prefix is the one every Windows test shares: nothing else may run meanwhile.
# Usage: contrast_test.sh BACKEND_TEST_EXE PROBE_EXE CLOCK_EXE MENU_READER_DLL PICTURE_DIR
. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
here=$(dirname "${BASH_SOURCE[0]}")
backend_test=$1
probe=("${@:2}")
colour_tests=(AboutWindowLabelsWrapOnColour9WithReadableText
    PictureIsDrawnAtItsOwnSizeFromTheTopLeft)
at_exit "wine_colour_scheme windows10"

# Each of the backend's colour tests ran and passed (a filter that matched none passes too).
backend_colour_tests() {  # scheme
    local out name
    out=$(CLOCK_COLOUR_SCHEME=$1 bash "$here/under_wine.sh" "$backend_test" \
        --gtest_filter="$(printf 'Win32Test.%s:' "${colour_tests[@]}")" 2>&1) ||
        { echo "$out"; return 1; }
    for name in "${colour_tests[@]}"; do
        grep -q "^\[       OK \] Win32Test\.$name " <<<"$out" ||
            { echo "$out"; echo "$name did not run"; return 1; }
    done
}

for scheme in hcblack hcwhite; do
    check "colours of $scheme written into the prefix" yes "$(yes_no wine_colour_scheme "$scheme")"
    check "the backend's colour tests in $scheme" yes "$(yes_no backend_colour_tests "$scheme")"
    check "the probe's colours case in $scheme" yes \
        "$(yes_no env CLOCK_COLOUR_SCHEME="$scheme" bash "$here/probe.sh" "${probe[0]}" colours \
            "${probe[@]:1}")"
done
checks_summary
