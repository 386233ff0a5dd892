#!/usr/bin/env bash
# Signing the Windows packages. A build of its own (clock.exe alone, no tests) packs them first
# with no certificate, which signs nothing and says so, then with a throwaway self-signed one,
# which signs clock.exe, the installer and the uninstaller inside it, as osslsigncode verify
# finds; the uninstaller is checked where the installer puts it, under Wine.
# Usage: signing_test.sh SOURCE_DIR VERSION
set -uo pipefail
src=$1 version=$2
. "$(dirname "${BASH_SOURCE[0]}")/../kit.sh"
scratch_dir work signing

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

# The packages build while the prefix for the install at the end is made; each step's output
# goes to a file of its own, for the checks.
(
    configure >"$work/configure-unsigned.log"
    pack >"$work/pack-unsigned.log"
    cp "$setup" "$work/setup-unsigned.exe" && cp "$(zipped_exe)" "$work/clock-unsigned.exe"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Clock test signer" \
        -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" \
        -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1
    configure -DCLOCK_SIGN_CERT="$work/cert.pem" -DCLOCK_SIGN_KEY="$work/key.pem" \
        >"$work/configure-signed.log"
    pack >"$work/pack-signed.log"
    echo $? >"$work/pack-signed.status"
) &
builds=$!
fresh_wine_prefix
wait "$builds"
check "configure without a certificate says the packages are not signed" yes \
    "$(grep -q "not signed" "$work/configure-unsigned.log" && echo yes)"
check "package target without a certificate says so" yes \
    "$(grep -q "Not signed" "$work/pack-unsigned.log" && echo yes ||
        tail -5 "$work/pack-unsigned.log")"
check "unsigned installer" "No signature found" "$(signature "$work/setup-unsigned.exe")"
check "unsigned clock.exe in the zip" "No signature found" "$(signature "$work/clock-unsigned.exe")"
check "configure with a certificate names it" yes \
    "$(grep -q "signed with $work/cert.pem" "$work/configure-signed.log" && echo yes)"
check "package target with a certificate" 0 "$(cat "$work/pack-signed.status")"
check "signed installer" signed "$(signature "$setup")"
check "signed clock.exe in the zip" signed "$(signature "$(zipped_exe)")"
out=$(cat "$work/pack-signed.log")

"$wine" "$setup" /S </dev/null >"$work/wine.log" 2>&1
check "signed installer installs silently" 0 "$?"
wineserver -w
installed="$WINEPREFIX/drive_c/Program Files/Clock"
check "installed clock.exe" signed "$(signature "$installed/clock.exe")"
check "installed uninstaller" signed "$(signature "$installed/uninstall.exe")"

checks_summary || { echo "--- last build output"; echo "$out" | tail -20; exit 1; }
