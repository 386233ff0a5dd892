#!/usr/bin/env bash
# Installs with apt what building and running the clock needs ("run"), or that and everything
# the tests use ("test"), and any further packages named after it. Needs root on Debian 12.
# Reports on standard error, so that callers' output stays theirs.
set -euo pipefail
exec >&2

run_packages=(
    cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev
    xvfb xauth x11-utils imagemagick fonts-urw-base35 fonts-dejavu-core
)
test_packages=(
    googletest libgtest-dev libgmock-dev xdotool faketime valgrind clang-tidy
    g++-mingw-w64-x86-64-win32 wine wine64 fonts-wine python3-pefile
    nsis osslsigncode openssl zip unzip
    openbox wmctrl desktop-file-utils appstream dpkg-dev dbus-daemon at-spi2-core python3-pyatspi orca
    debhelper lintian man-db bsdextrautils binutils locales-all
    weston qt6-wayland libegl-mesa0
)
# Without what they recommend, which is hundreds of packages the tests never use:
# devscripts for hardening-check, diffoscope-minimal to compare two builds of the package,
# autopkgtest to run the package's own test, in a bare Debian that mmdebstrap makes, with the
# subordinate ids of uidmap.
lean_test_packages=(devscripts diffoscope-minimal autopkgtest mmdebstrap uidmap)

packages=("${run_packages[@]}")
lean_packages=()
if [ "${1:-run}" = test ]; then
    packages+=("${test_packages[@]}")
    lean_packages+=("${lean_test_packages[@]}")
fi
[ $# -gt 0 ] && shift
packages+=("$@")  # and whatever else the caller names

missing_of() {  # package...: those not installed yet
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            echo "$package"
    done
}
mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t missing_lean < <(missing_of "${lean_packages[@]}")
if [ ${#missing[@]} -gt 0 ] || [ ${#missing_lean[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]} ${missing_lean[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    [ ${#missing[@]} -eq 0 ] || apt-get install -y -q "${missing[@]}"
    [ ${#missing_lean[@]} -eq 0 ] || apt-get install -y -q --no-install-recommends "${missing_lean[@]}"
fi
