#!/usr/bin/env bash
# Installing the clock as a desktop program: `cmake --install` into a scratch root. Nothing is
# installed on this machine; deb_test.sh checks the Debian package.
#   install_test.sh BUILD_DIR APP_ID VERSION
set -u
build=$1
app_id=$2
version=$3
. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
scratch_dir work install

entry() { sed -n "s/^$2=//p" "$1" | head -n 1; }  # desktop entry file, key

# --- cmake --install
dest=$work/dest
check "cmake --install into a scratch root" yes \
    "$(yes_no env DESTDIR="$dest" cmake --install "$build" --prefix /usr)"
usr=$dest/usr
desktop=$usr/share/applications/$app_id.desktop
metainfo=$usr/share/metainfo/$app_id.metainfo.xml
check "installs these files" "$(printf '%s\n' bin/clock share/applications/$app_id.desktop \
        share/icons/hicolor/16x16/apps/$app_id.png share/icons/hicolor/32x32/apps/$app_id.png \
        share/man/man1/clock.1 share/metainfo/$app_id.metainfo.xml)" \
    "$(cd "$usr" && find . -type f | sed 's:^\./::' | LC_ALL=C sort)"
check "the program is an executable" "yes ELF" \
    "$([ -x "$usr/bin/clock" ] && echo yes || echo no) $(head -c 4 "$usr/bin/clock" | tail -c 3)"

check "desktop-file-validate accepts the menu entry" yes "$(yes_no desktop-file-validate "$desktop")"
check "the entry starts the installed program" yes \
    "$([ -x "$usr/bin/$(entry "$desktop" Exec | cut -d' ' -f1)" ] && echo yes || echo no)"
icon=$(entry "$desktop" Icon)
# Under its own id, so that an icon theme's "clock" cannot take its place.
check "the entry's icon is named after the app id" "$app_id" "$icon"
for size in 16 32; do
    check "its icon '$icon' is a ${size}x$size PNG in the hicolor theme" "PNG ${size}x$size" \
        "$(identify -format '%m %wx%h' "$usr/share/icons/hicolor/${size}x$size/apps/$icon.png" 2>&1)"
done

check "appstreamcli validates the metainfo" yes "$(yes_no appstreamcli validate --no-net "$metainfo")"
# The tree check also finds the desktop entry that the metainfo names as its launchable.
check "appstreamcli validates the installed tree" yes \
    "$(yes_no appstreamcli validate-tree --no-net --strict "$dest")"
check "the metainfo's id is the app id" "$app_id" "$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")"
check "the metainfo names the program's licence" MIT \
    "$(sed -n 's:.*<project_license>\(.*\)</project_license>.*:\1:p' "$metainfo")"
check "the metainfo's first release is $version" "$version" \
    "$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$metainfo" | head -n 1)"

# The manual page renders without a complaint and lists the exit statuses.
page=$usr/share/man/man1/clock.1
check "man renders the manual page without warnings" "" \
    "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
check "the manual page lists exit statuses 0 and 1" "EXIT STATUS 0 1" \
    "$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | col -b |
       awk '/^[A-Z]/ { section = $0 } section == "EXIT STATUS" && /^ +[0-9]+( |$)/ { codes = codes " " $1 }
            END { print "EXIT STATUS" codes }')"

checks_summary
