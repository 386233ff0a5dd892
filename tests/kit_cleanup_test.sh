#!/usr/bin/env bash
# Nothing a test starts outlives it, however it ends: a tiny CTest project of three tests, each
# with an X server, a session bus and the accessibility bus it starts, and a compositor, that
# fail, exit early in a step, and are killed at their timeout. Afterwards no process of theirs
# runs and their scratch folders are gone.
#   kit_cleanup_test.sh TESTS_DIR   (the folder of the kit.sh to check)
set -u
tests=$(cd "$1" && pwd)
. "$(dirname "${BASH_SOURCE[0]}")/kit.sh"
scratch_dir project kit-cleanup
run=clock-kit-cleanup.$$.$(date +%s%N)

cat >"$project/test.sh" <<'SCRIPT'
. "$1/kit.sh"
scratch_dir here cleanup-case
echo "$here" >>"$2/folders"
display_session && start_weston || exit 9
# What runs with the run's variable, by name: the test's own.
for proc in /proc/[0-9]*; do
    grep -qsaF "CLOCK_KIT_CLEANUP_RUN=" "$proc/environ" && cat "$proc/comm"
done 2>/dev/null | sort -u >"$2/$3.names"
for name in Xvfb dbus-daemon at-spi-bus-laun weston; do
    grep -qx "$name" "$2/$3.names" || exit 9
done
echo "$3" >>"$2/started"
case $3 in
fails) check "a check that fails" yes no; checks_summary ;;
exits-early) exit 3 ;;
killed) sleep 600 ;;
esac
SCRIPT
cat >"$project/CMakeLists.txt" <<SCRIPT
cmake_minimum_required(VERSION 3.16)
project(cleanup NONE)
enable_testing()
foreach(case fails exits-early killed)
  add_test(NAME \${case} COMMAND bash $project/test.sh $tests $project \${case})
  set_tests_properties(\${case} PROPERTIES TIMEOUT 60 ENVIRONMENT CLOCK_KIT_CLEANUP_RUN=$run)
endforeach()
SCRIPT
cmake -S "$project" -B "$project/build" >"$project/cmake.log" 2>&1
check "the project configures" 0 "$?"
(cd "$project/build" && ctest -j 3 >"$project/ctest.log" 2>&1)
check "its tests fail" 8 "$?"
check "each test started its display, its buses and its compositor" "exits-early fails killed" \
    "$(sort "$project/started" 2>/dev/null | xargs)"
check "one was killed at its timeout" yes "$(yes_no grep -q 'killed .*Timeout' "$project/ctest.log")"

# The processes that carry the run's variable, which every test gave all it started.
left() {
    local proc
    for proc in /proc/[0-9]*; do
        grep -qsaF "CLOCK_KIT_CLEANUP_RUN=$run" "$proc/environ" &&
            ps -o pid=,args= -p "${proc#/proc/}"
    done
}
none_left() { [ -z "$(left)" ]; }
# The watchers end what is left within a few seconds; only a fault waits it out.
wait_until 60 none_left
check "no process started by a test still runs" "" "$(left)"
check "their scratch folders are gone" "" \
    "$(while read -r dir; do [ -e "$dir" ] && echo "$dir"; done <"$project/folders")"
[ "$failures" = 0 ] || cat "$project/ctest.log"
checks_summary
