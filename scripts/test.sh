#!/usr/bin/env bash
# Builds everything from scratch and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh test

# The plain build, then the whole suite again under AddressSanitizer and UBSan.
for preset in default sanitize; do
    rm -rf "build/$preset"
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$(nproc)"
    ctest --preset "$preset" -j "$(nproc)"
done

if [ -f scripts/test-windows.sh ]; then
    bash scripts/test-windows.sh
fi
