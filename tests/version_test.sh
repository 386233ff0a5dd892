#!/usr/bin/env bash
# The version stands once, in project() in CMakeLists.txt.
# - The files made from it are checked here as made.
# - debian/changelog (dpkg reads it before CMake runs) and the release docs are checked against it.
# - The release date stands in the changelog; the AppStream release and the manual page carry it.
#   version_test.sh SOURCE_DIR GENERATED_DIR VERSION_TEXT VERSION_QUAD
#   (VERSION_TEXT as users read it, "1.00"; VERSION_QUAD as Windows numbers it, "1.0.0.0")
source "$(dirname "$0")/kit.sh"
src=$1 generated=$2 text=$3 quad=$4

# The newest entry: its first line "clock (1.00) unstable; ..." and its " -- name  date" line.
changelog=$src/debian/changelog
check "debian/changelog: the newest entry's package and version" "clock ($text)" \
    "$(sed -n '1s/^\(clock ([^)]*)\).*/\1/p' "$changelog")"
stamp=$(sed -n '/^ -- /{s/^ -- .*>  //p;q}' "$changelog")
released=$(date -u -d "$stamp" +%F 2>/dev/null || echo "unreadable: '$stamp'")

metainfo=$src/resources/linux/io.github.clock_developers.clock.metainfo.xml
check "the AppStream data's newest release is dated as the changelog's" "$released" \
    "$(sed -n 's:.*<release [^>]*date="\([^"]*\)".*:\1:p' "$metainfo" | head -n 1)"
check "the manual page is dated as the changelog's newest entry" "$released" \
    "$(sed -n '1s/^\.TH CLOCK 1 \([^ ]*\) .*/\1/p' "$src/resources/linux/clock.1.in")"

# The files made by configuring.
check "the manual page's heading names the version" "\"clock $text\"" \
    "$(sed -n '1s/^\.TH CLOCK 1 [^ ]* \("[^"]*"\).*/\1/p' "$generated/clock.1")"
check "the manifest's identity has the version" "version=\"$quad\"" \
    "$(grep -o 'name="Clock.Clock" version="[^"]*"' "$generated/clock.manifest" | cut -d' ' -f2)"
check "version.h has the version record's numbers" "${quad//./,}" \
    "$(sed -n 's/^#define CLOCK_VERSION_NUMBERS //p' "$generated/version.h")"

# Every version the docs name: package and file names, and "version 1.00".
for doc in README.md docs/releasing.md; do
    check "$doc names the version, and no other" "$text" "$(grep -oE \
        'clock(-dbgsym)?_[0-9][0-9.]*_|clock-[0-9][0-9.]*-(windows|setup)|[Vv]ersion [0-9]+\.[0-9]+' \
        "$src/$doc" | grep -oE '[0-9]+\.[0-9.]*[0-9]' | sort -u | paste -sd' ')"
done

checks_summary
