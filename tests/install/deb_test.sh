#!/usr/bin/env bash
# The Debian package as debian/ builds it: dpkg-buildpackage on a copy of the checkout's
# sources in a scratch folder (so the checkout stays clean and the packages land in the
# scratch folder), then Debian's checker, the hardening, the files, the dependencies, and the
# package's own test (debian/tests), run by autopkgtest in a bare Debian made for it.
#   deb_test.sh [--as-workstation] SOURCE_DIR APP_ID VERSION
# --as-workstation: in the run's own view of /etc, the subordinate ids start with an ordinary
# user's, as Debian's useradd gives every user on a workstation.
set -u
# Everything the run mounts, its own and mmdebstrap's (which mounts /proc, /sys and /dev of the
# bare Debian as root), in a mount namespace of its own: the machine never sees them, and they
# go with the namespace however the run ends.
if [ "${CLOCK_DEB_TEST_PRIVATE:-}" != yes ]; then
    CLOCK_DEB_TEST_PRIVATE=yes exec unshare --mount --propagation private bash "$0" "$@"
fi
as_workstation=no
[ "$1" = --as-workstation ] && { as_workstation=yes; shift; }
source_dir=$1
app_id=$2
version=$3
arch=$(dpkg --print-architecture)
. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
scratch_dir work deb

# --- the build, from the files git knows of (with their edits, and new ones not ignored)
status_before=$(git -C "$source_dir" status --porcelain 2>&1)
mkdir "$work/clock"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar -c --null -T - -f -) | tar -x -C "$work/clock" -f -
check "the sources are copied" yes "$([ -x "$work/clock/debian/rules" ] && echo yes || echo no)"
# As many jobs as the run has cores: it is the longest test, and the others mostly wait. Without
# the tests (nocheck): the suite's other builds build and run them.
(cd "$work/clock" && env -u MAKEFLAGS -u MFLAGS DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
    dpkg-buildpackage -us -uc -b -Pnocheck) >"$work/build.log" 2>&1
status=$?
check "dpkg-buildpackage -us -uc -b succeeds" 0 "$status"
[ "$status" = 0 ] || tail -n 40 "$work/build.log"
check "the checkout is left as it was" "$status_before" "$(git -C "$source_dir" status --porcelain 2>&1)"
check "it builds the package and its debug symbols in the parent folder" \
    "clock-dbgsym_${version}_$arch.deb clock_${version}_$arch.deb" \
    "$(cd "$work" && echo *.deb)"
deb=$work/clock_${version}_$arch.deb
dbgsym=$work/clock-dbgsym_${version}_$arch.deb
[ -f "$deb" ] && [ -f "$dbgsym" ] || { checks_summary; exit 1; }
check "with nocheck the build configures the tests off and builds and runs none" yes \
    "$(grep -q -- '-DCLOCK_TESTS=OFF' "$work/build.log" &&
       ! grep -Eq 'unit_tests|widgets_test|tests passed' "$work/build.log" && echo yes || echo no)"

# --- Debian's checker, at its most demanding, over both packages and the build record
lintian -EviIL +pedantic "$work/clock_${version}_$arch.changes" >"$work/lintian.log" 2>&1
tags() { grep -E "^$1: " "$work/lintian.log"; }
check "lintian finds no error or warning" "" "$(tags '[EW]')"
check "lintian finds no info, pedantic or experimental tag" "" "$(tags '[IPX]')"

# --- the fields
field() { dpkg-deb -f "$deb" "$1"; }
check "its package is clock" clock "$(field Package)"
check "its version is $version" "$version" "$(field Version)"
check "its architecture is $arch" "$arch" "$(field Architecture)"
check "it recommends qt6-wayland and fonts-urw-base35" "fonts-urw-base35 qt6-wayland" \
    "$(field Recommends | tr -d ' ' | tr ',' '\n' | sort | xargs)"
for name in Maintainer Section Description; do
    check "it has a $name" yes "$([ -n "$(field "$name")" ] && echo yes || echo no)"
done
check "its description stays within 80 columns" "" "$(field Description | awk 'length > 80')"

# --- the files
root=$work/root
dpkg-deb -x "$deb" "$root"
check "it holds the program, its desktop files, its manual page, copyright and changelog" \
    "$(printf '%s\n' usr/bin/clock "usr/share/applications/$app_id.desktop" \
        usr/share/doc/clock/changelog.gz usr/share/doc/clock/copyright \
        "usr/share/icons/hicolor/16x16/apps/$app_id.png" \
        "usr/share/icons/hicolor/32x32/apps/$app_id.png" \
        usr/share/man/man1/clock.1.gz "usr/share/metainfo/$app_id.metainfo.xml")" \
    "$(cd "$root" && find . -type f | sed 's:^\./::' | LC_ALL=C sort)"
words() { sed 's/^ \.$//' | tr -s '[:space:]' ' '; }  # a licence text, paragraphs ignored
check "its copyright file carries the MIT terms of LICENSE" yes \
    "$([[ "$(words <"$root/usr/share/doc/clock/copyright")" == \
          *"$(sed -n '/^Permission/,$p' "$source_dir/LICENSE" | words)"* ]] && echo yes || echo no)"
program=$root/usr/bin/clock
build_id=$(readelf -n "$program" | awk '/Build ID:/ { print $3 }')
dpkg-deb -x "$dbgsym" "$work/dbgsym"
debug=$work/dbgsym/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
check "the -dbgsym package holds the program's debug info, by build id" yes \
    "$([ -n "$build_id" ] && [ -f "$debug" ] && echo yes || echo no)"
check "the packed program is stripped" "" "$(readelf -S "$program" | grep -o '\.debug_[a-z]*' | sort -u)"

# --- hardening. The control-flow line is left out: Debian 12's own start files lack the
# marking, so the linked program never has it; the flag itself is checked in the debug info.
check "hardening-check passes on the packed program" yes \
    "$(yes_no hardening-check --nocfprotection "$program")"
hardening-check "$program"
producers=$(readelf --debug-dump=info "$debug" 2>/dev/null | grep -F 'DW_AT_producer' | grep -F 'C++')
without() {  # flag: how many of the program's C++ units were built without it
    if [ -z "$producers" ]; then echo "(no debug info)"; else grep -vcF -- " $1" <<<"$producers"; fi
}
for flag in -O2 -fstack-protector-strong -fstack-clash-protection -fcf-protection; do
    check "every C++ unit of the program was built with $flag" 0 "$(without "$flag")"
done
# readelf, since the debug sections are compressed.
check "neither the program nor its debug info names the build folder" "" \
    "$({ readelf --debug-dump=info --debug-dump=line "$debug"; strings "$program"; } 2>/dev/null |
       grep -F "$work" | head -n 3)"

# --- dependencies: every library the program links comes from a package it depends on.
depends=" $(field Depends | sed 's/([^)]*)//g; s/[,|]/ /g') "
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
check "the packed program looks for no libraries in a build folder" "" \
    "$(objdump -p "$program" | grep -E 'R(UN)?PATH')"

# --- the package's own test, as Debian's CI runs it: in a bare Debian of this release, made for
# the run and thrown away after it, where autopkgtest installs the package and what it and its
# test depend on. This machine's packages and dpkg are never touched, so whatever else runs
# here meanwhile, and a clock package installed here, stay as they are.
clock_state() { dpkg-query -W -f '${db:Status-Abbrev} ${Version}\n' clock 2>/dev/null; }
clock_before=$(clock_state)
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
# mmdebstrap and autopkgtest's runner make and use the testbed in user namespaces of their own,
# which map its users onto the first range of /etc/subuid and /etc/subgid that unshare
# --map-auto finds, whoever's it is: root's range comes first, in this run's own view of /etc
# alone, so that the machine's files stay as they are.
private_etc() {  # file, its content in this run's view
    local copy
    copy=$(mktemp "$work/etc.XXXXXX")
    printf '%s\n' "$2" >"$copy"
    chmod 644 "$copy"
    mount --bind "$copy" "$1"
}
# A file that the machine lacks is made in an overlay of /etc, over which the others are bound.
if [ ! -e /etc/subuid ] || [ ! -e /etc/subgid ]; then
    mkdir "$work/etc" "$work/etc.work"
    mount -t overlay overlay -o "lowerdir=/etc,upperdir=$work/etc,workdir=$work/etc.work" /etc
    touch /etc/subuid /etc/subgid
fi
for file in /etc/subuid /etc/subgid; do
    private_etc "$file" "$(echo root:1879048192:65536
        [ "$as_workstation" = no ] || echo someone:100000:65536
        cat "$file")"
done
check "in this run's view of /etc, root's subordinate ids come first" \
    "root:1879048192:65536 root:1879048192:65536" \
    "$(head -n 1 /etc/subuid) $(head -n 1 /etc/subgid)"
[ "$as_workstation" = no ] || check "and then an ordinary user's, as on a workstation" \
    "someone:100000:65536 someone:100000:65536" \
    "$(sed -n 2p /etc/subuid) $(sed -n 2p /etc/subgid)"
# From the Debian archive as this machine's apt reaches it (its mirror, say), by the origin its
# Release files give: a third party's archive, whose keys live on this machine, stays out. The
# lists stay in the root: autopkgtest installs from them.
mapfile -t sources < <(apt-cache policy | awk '
    /^ *[0-9]+ [a-z+]+:\/\// { uri = $2; where = $3; next }
    /^ +release / {
        if (uri != "" && $0 ~ /[ ,]o=Debian(,|$)/ && split(where, part, "/") == 2)
            print "deb " uri " " part[1] " " part[2]
        uri = ""
    }' | sort -u)
check "the bare Debian is made from the Debian archive alone" yes \
    "$(yes_no [ ${#sources[@]} -gt 0 ])"
printf '     %s\n' "${sources[@]}"
TMPDIR=$work mmdebstrap --mode=unshare --variant=apt --skip=cleanup/apt/lists "$suite" \
    "$work/testbed.tar" "${sources[@]}" >"$work/testbed.log" 2>&1
status=$?
check "mmdebstrap makes a bare $suite to test in" 0 "$status"
[ "$status" = 0 ] || tail -n 20 "$work/testbed.log"
autopkgtest --no-built-binaries "$deb" "$work/clock" -- \
    unshare --tarball "$work/testbed.tar" --prefix "$work/" >"$work/autopkgtest.log" 2>&1
status=$?
check "autopkgtest runs the package's own test on the installed package, and it passes" 0 "$status"
sed -n '/^ok \|^FAIL /p; /passed, [0-9]* failed$/p' "$work/autopkgtest.log" | sed 's/^/     /'
[ "$status" = 0 ] || tail -n 40 "$work/autopkgtest.log"
for run in "left alone" "on Wayland, left alone"; do
    check "the package's test ran the installed program ($run) and found it ending at its mark" \
        yes "$(grep -q "^ok   $run: ends at its mark" "$work/autopkgtest.log" && echo yes || echo no)"
done
check "this machine's clock package is as it was (${clock_before:-none})" "$clock_before" "$(clock_state)"
# Its view of /etc is still bound: the machine's first process sees none of it.
check "the machine sees none of the run's mounts" "" \
    "$(awk -v work="$work" 'index($5, work) == 1 || $5 == "/etc/subuid" || $5 == "/etc/subgid"' \
        /proc/1/mountinfo)"

checks_summary
