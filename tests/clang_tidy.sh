#!/usr/bin/env bash
# clang-tidy over the sources of a build's compile database that the regex picks, with one
# process for each core this run may use, not for each the machine has.
#   clang_tidy.sh RUN_CLANG_TIDY BUILD_DIR FILE_REGEX [RUN_CLANG_TIDY_OPTIONS...]
exec "$1" -j "$(nproc)" -quiet -p "$2" "${@:4}" "$3"
