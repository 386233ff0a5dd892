#!/usr/bin/env bash
# Installing the clock as a desktop program: `cmake --install` into a scratch root, then the
# .deb that CPack builds, unpacked into another scratch root and run from there. Nothing is
# installed on this machine.
#   install_test.sh BUILD_DIR APP_ID VERSION
set -u
build=$1
app_id=$2
version=$3
work=$(mktemp -d /tmp/clock-install.XXXXXX)
trap 'rm -rf "$work"' EXIT

. "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
yes_no() { "$@" >"$work/last.log" 2>&1 && echo yes || { cat "$work/last.log"; echo no; }; }
entry() { sed -n "s/^$2=//p" "$1" | head -n 1; }  # desktop entry file, key

# --- cmake --install
dest=$work/dest
check "cmake --install into a scratch root" yes \
    "$(yes_no env DESTDIR="$dest" cmake --install "$build" --prefix /usr)"
usr=$dest/usr
desktop=$usr/share/applications/$app_id.desktop
metainfo=$usr/share/metainfo/$app_id.metainfo.xml
for file in bin/clock "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
            share/icons/hicolor/16x16/apps/clock.png share/icons/hicolor/32x32/apps/clock.png; do
    check "installs $file" yes "$([ -f "$usr/$file" ] && echo yes || echo no)"
done
check "the program is an executable" "yes ELF" \
    "$([ -x "$usr/bin/clock" ] && echo yes || echo no) $(head -c 4 "$usr/bin/clock" | tail -c 3)"

check "desktop-file-validate accepts the menu entry" yes "$(yes_no desktop-file-validate "$desktop")"
check "the entry starts the installed program" yes \
    "$([ -x "$usr/bin/$(entry "$desktop" Exec | cut -d' ' -f1)" ] && echo yes || echo no)"
icon=$(entry "$desktop" Icon)
for size in 16 32; do
    check "its icon '$icon' is a ${size}x$size PNG in the hicolor theme" "PNG ${size}x$size" \
        "$(identify -format '%m %wx%h' "$usr/share/icons/hicolor/${size}x$size/apps/$icon.png" 2>&1)"
done

check "appstreamcli validates the metainfo" yes "$(yes_no appstreamcli validate --no-net "$metainfo")"
# The tree check also finds the desktop entry that the metainfo names as its launchable.
check "appstreamcli validates the installed tree" yes \
    "$(yes_no appstreamcli validate-tree --no-net --strict "$dest")"
check "the metainfo's id is the app id" "$app_id" "$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")"
check "the metainfo's first release is $version" "$version" \
    "$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$metainfo" | head -n 1)"

# --- the .deb
check "cpack builds the .deb" yes \
    "$(yes_no cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package")"
deb=$(ls "$work"/package/*.deb 2>/dev/null | head -n 1)
check "it is named clock_${version}_<arch>.deb" "clock_${version}_$(dpkg --print-architecture).deb" \
    "$(basename "${deb:-none}")"
[ -n "$deb" ] || { checks_summary; exit 1; }
field() { dpkg-deb -f "$deb" "$1"; }
check "its package is clock" clock "$(field Package)"
check "its version is $version" "$version" "$(field Version)"
check "it recommends fonts-urw-base35" fonts-urw-base35 "$(field Recommends)"
for name in Maintainer Section Description; do
    check "it has a $name" yes "$([ -n "$(field "$name")" ] && echo yes || echo no)"
done
check "it holds the files that cmake --install installs" \
    "$(cd "$dest" && find . -type f | sort)" "$(dpkg-deb -c "$deb" | awk '/^-/ { print $6 }' | sort)"

# Every library the program links comes from a package it depends on.
depends=" $(field Depends | sed 's/([^)]*)//g; s/[,|]/ /g') "
root=$work/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/clock
owner() {  # library path: its package; dpkg knows some under /lib, some under /usr/lib
    local real package; real=$(readlink -f "$1")
    for path in "$1" "$real" "${real#/usr}"; do
        package=$(dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1)
        [ -n "$package" ] && { echo "$package"; return; }
    done
}
for library in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
    path=$(ldd "$program" | awk -v lib="$library" '$1 == lib { print $3 }')
    package=$(owner "$path")
    check "it depends on ${package:-the owner of $library}, which holds $library" yes \
        "$([ -n "$package" ] && [[ "$depends" == *" $package "* ]] && echo yes || echo no)"
done
check "the packed program looks for no libraries in the build tree" "" \
    "$(objdump -p "$program" | grep -E 'R(UN)?PATH' | grep -F "$build")"

# Run from the unpacked package, its clock set to second 14, it ends itself at second 15.
TZ=UTC QT_QPA_PLATFORM=offscreen FAKETIME_DONT_FAKE_MONOTONIC=1 \
    timeout 10 faketime "$(date '+%Y-%m-%d %H:%M'):14" "$program" 2>"$work/run.log"
status=$?
check "the packed program runs and ends itself with status 0" 0 "$status"
[ "$status" = 0 ] || cat "$work/run.log"

checks_summary
