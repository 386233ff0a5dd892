#!/usr/bin/env bash
# Signing the Windows packages. A build of its own (clock.exe alone, no tests) packs them first
# with no certificate, which signs nothing and says so, then with a throwaway self-signed one,
# which signs clock.exe, the installer and the uninstaller inside it, as osslsigncode verify
# finds; the uninstaller is checked where the installer puts it, under Wine.
# Usage: signing_test.sh SOURCE_DIR VERSION
set -uo pipefail
src=$1 version=$2
. "$(dirname "$0")/../checks.sh"

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
finish() {
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    rm -rf "$work"
}
trap finish EXIT

build="$work/build"
setup="$build/clock-$version-setup-x64.exe"
zip="$build/clock-$version-windows-x64.zip"
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8

# "signed" if osslsigncode verifies a signature by our test certificate, else what it said.
signature() {
    local out
    out=$(osslsigncode verify -CAfile "$work/cert.pem" -in "$1" 2>&1)
    if [ $? -eq 0 ] && grep -q "Signature verification: ok" <<<"$out" &&
        grep -q "Subject: /CN=Clock test signer" <<<"$out"; then
        echo signed
    else
        grep -m1 -iE "no signature|fail|error" <<<"$out" || echo "not verified"
    fi
}
zipped_exe() { rm -f "$work/clock.exe" && unzip -q -o "$zip" clock.exe -d "$work" && echo "$work/clock.exe"; }

configure() { cmake -S "$src" --preset windows -B "$build" -DCLOCK_TESTS=OFF "$@" 2>&1; }
pack() { cmake --build "$build" --target package -j "$jobs" 2>&1; }

out=$(configure)
check "configure without a certificate says the packages are not signed" yes \
    "$(grep -q "not signed" <<<"$out" && echo yes)"
out=$(pack)
check "package target without a certificate says so" yes \
    "$(grep -q "Not signed" <<<"$out" && echo yes || echo "$out" | tail -5)"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Clock test signer" \
    -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" \
    -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1
check "unsigned installer" "No signature found" "$(signature "$setup")"
check "unsigned clock.exe in the zip" "No signature found" "$(signature "$(zipped_exe)")"

out=$(configure -DCLOCK_SIGN_CERT="$work/cert.pem" -DCLOCK_SIGN_KEY="$work/key.pem")
check "configure with a certificate names it" yes \
    "$(grep -q "signed with $work/cert.pem" <<<"$out" && echo yes)"
out=$(pack)
check "package target with a certificate" 0 "$?"
check "signed installer" signed "$(signature "$setup")"
check "signed clock.exe in the zip" signed "$(signature "$(zipped_exe)")"

"$wine" "$setup" /S </dev/null >"$work/wine.log" 2>&1
check "signed installer installs silently" 0 "$?"
wineserver -w
installed="$WINEPREFIX/drive_c/Program Files/Clock"
check "installed clock.exe" signed "$(signature "$installed/clock.exe")"
check "installed uninstaller" signed "$(signature "$installed/uninstall.exe")"

checks_summary || { echo "--- last build output"; echo "$out" | tail -20; exit 1; }
