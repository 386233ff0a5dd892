#!/usr/bin/env bash
# Builds the Debian package twice, from two fresh clones of this checkout's last commit in two
# different folders, one after the other and with a different time zone, locale and umask, and
# checks that both builds give the same files, bit for bit. Where they differ, diffoscope says
# how. Prints where it worked; keeps that folder when something differs.
#   bash scripts/check-reproducible-deb.sh
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
bash "$repo/scripts/deps.sh" test

work=$(mktemp -d /tmp/clock-reproducible.XXXXXX)
build() {  # folder to clone into, umask, then the environment to build in
    local folder=$1 mask=$2
    shift 2
    git clone --quiet "$repo" "$folder"
    echo "Building in $folder"
    (cd "$folder" && umask "$mask" && env "$@" dpkg-buildpackage -us -uc -b >"$folder.log" 2>&1) ||
        { tail -n 30 "$folder.log"; exit 1; }
}
build "$work/first/clock" 0022 TZ=UTC LC_ALL=C.UTF-8
sleep 2  # so that no time of the first build can stand for the second's
build "$work/second/somewhere/else/clock" 0002 TZ=Asia/Tokyo LC_ALL=C

# The version as the package has it, from its changelog.
version=$(dpkg-parsechangelog -l "$repo/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
status=0
for file in "clock_${version}_$arch.deb" "clock-dbgsym_${version}_$arch.deb"; do
    first=$work/first/$file
    second=$work/second/somewhere/else/$file
    if cmp -s "$first" "$second"; then
        echo "same: $file $(sha256sum <"$first" | cut -d' ' -f1)"
    else
        status=1
        echo "DIFFERENT: $file (diffoscope's report in $work/$file.diff)"
        diffoscope --text "$work/$file.diff" "$first" "$second" || true
    fi
done
if [ "$status" = 0 ]; then
    rm -rf "$work"
    echo "The two builds are the same."
else
    echo "The builds differ; both are kept in $work."
fi
exit "$status"
