#!/usr/bin/env bash
# Builds everything from scratch and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh test

rm -rf build/default
cmake --preset default
cmake --build --preset default -j "$(nproc)"
ctest --preset default -j "$(nproc)"

if [ -f scripts/test-windows.sh ]; then
    bash scripts/test-windows.sh
fi
