#!/usr/bin/env bash
# The Windows release built again, from a copy of the tracked tree in another folder, later, with
# other file times, time zone and locale, gives the same files to the bit as the build under
# test: clock.exe, its debug info, the zip and the installer. Builds only what these need.
# Usage: reproducible_test.sh SOURCE_DIR VERSION PYTHON BUILD_DIR
#   (BUILD_DIR: the build of the windows preset under test, its packages made)
set -uo pipefail
src=$1 version=$2 python=$3 built=$4
here=$(dirname "$0")

. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
scratch_dir work reproducible
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
# The packages' file times: as the build under test took them, from the environment or else the
# last commit (the copy has no history).
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct 2>/dev/null) || SOURCE_DATE_EPOCH=315532800
fi
export SOURCE_DATE_EPOCH

# The files git tracks, as they are in the working tree; without git, all but the builds.
tracked() {
    if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$src" ls-files -z
    else
        (cd "$src" && find . -path ./build -prune -o -path ./.git -prune -o -type f -print0)
    fi
}
# copy DESTINATION [tar options]
copy() {
    mkdir -p "$1"
    tracked | (cd "$src" && tar -c --null -T - -f -) | tar -x -f - -C "$1" "${@:2}"
}
# build FOLDER: the release exe and both packages, nothing else.
build() {
    (cd "$1" && cmake --preset windows -DCLOCK_TESTS=OFF >"$1.log" 2>&1 &&
        cmake --build --preset windows --target package -j "$jobs" >>"$1.log" 2>&1)
}

# Whatever a build would stamp with the time, the folder, the file times, the zone or the
# locale differs from the build under test.
again="$work/the-second-build/in/a/longer/path/clock"
copy "$again" --touch
locale=C
[ "${LC_ALL:-${LANG:-}}" != C ] || locale=C.UTF-8
TZ=Pacific/Chatham LC_ALL=$locale build "$again"
check "the build of the copy" 0 "$?"

for file in release/clock.exe release/clock.debug "clock-$version-windows-x64.zip" \
    "clock-$version-setup-x64.exe"; do
    a="$built/$file" b="$again/build/windows/$file"
    if [ -f "$a" ] && [ -f "$b" ]; then
        check "$file the same in both builds" same \
            "$("$python" "$here/compare_files.py" "$a" "$b" && echo same)"
    else
        check "$file made by both builds" yes no
    fi
done

checks_summary || { tail -n 20 "$again.log"; exit 1; }
