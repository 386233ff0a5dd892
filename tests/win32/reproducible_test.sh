#!/usr/bin/env bash
# Two builds of the Windows release from copies of the tracked tree in two folders, at two
# times, with different file times, time zones and locales, give the same files to the bit:
# clock.exe, its debug info, the zip and the installer. Builds only what these need.
# Usage: reproducible_test.sh SOURCE_DIR VERSION PYTHON
set -uo pipefail
src=$1 version=$2 python=$3
here=$(dirname "$0")

. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
scratch_dir work reproducible
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
# The packages' file times come from here; both builds are of the same commit.
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct 2>/dev/null || echo 1766016000)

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

first="$work/a/clock"
second="$work/the-second-build/in/a/longer/path/clock"
copy "$first"
TZ=UTC LC_ALL=C build "$first"
check "first build" 0 "$?"
sleep 1  # whatever a build would stamp with the time differs
copy "$second" --touch  # and every source file has another time
TZ=Asia/Tokyo LC_ALL=C.UTF-8 build "$second"
check "second build" 0 "$?"

for file in release/clock.exe release/clock.debug "clock-$version-windows-x64.zip" \
    "clock-$version-setup-x64.exe"; do
    a="$first/build/windows/$file" b="$second/build/windows/$file"
    if [ -f "$a" ] && [ -f "$b" ]; then
        check "$file the same in both builds" same \
            "$("$python" "$here/compare_files.py" "$a" "$b" && echo same)"
    else
        check "$file made by both builds" yes no
    fi
done

checks_summary || { tail -n 20 "$first.log" "$second.log"; exit 1; }
