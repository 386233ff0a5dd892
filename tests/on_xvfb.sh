#!/usr/bin/env bash
# Runs a command on an X server of its own, started by the kit (which picks a free display where
# two runs of xvfb-run -a can pick the same one), and exits with the command's status.
#   on_xvfb.sh COMMAND...
set -u
. "$(dirname "${BASH_SOURCE[0]}")/kit.sh"
start_xvfb || exit 1
"$@"
