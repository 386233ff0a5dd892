#!/usr/bin/env bash
# The version test told another version than the build's: every check of a version fails.
#   version_catches.sh SOURCE_DIR GENERATED_DIR
set -u
here=$(dirname "$0")
. "$here/kit.sh"
out=$(bash "$here/version_test.sh" "$1" "$2" 9.99 9.99.0.0)
status=$?
echo "$out"
check "the version test fails" no "$([ "$status" -eq 0 ] && echo yes || echo no)"
check "no check of a version passes" "" "$(grep '^ok .*version' <<<"$out")"
checks_summary
