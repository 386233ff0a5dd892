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
    g++-mingw-w64-x86-64-posix wine wine64 fonts-wine python3-pefile
    nsis osslsigncode openssl zip unzip
    openbox wmctrl desktop-file-utils appstream dpkg-dev dbus-daemon at-spi2-core python3-pyatspi
)

packages=("${run_packages[@]}")
[ "${1:-run}" = test ] && packages+=("${test_packages[@]}")
[ $# -gt 0 ] && shift
packages+=("$@")  # and whatever else the caller names

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q "${missing[@]}"
fi
