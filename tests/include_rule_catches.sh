#!/usr/bin/env bash
# The include rule fails on a copy of the sources where about/ includes the Qt backend.
#   include_rule_catches.sh SOURCE_DIR
set -u
here=$(dirname "$0")
. "$here/kit.sh"
scratch_dir copy include-rule
cp -r "$1"/clock "$1"/about "$1"/platform "$1"/timetext "$copy"
echo '#include "platform/qt/backend.h"' >>"$copy/about/handlers.cpp"
out=$(bash "$here/include_rule.sh" "$copy")
status=$?
echo "$out"
check "the rule fails on the broken copy" 1 "$status"
check "and names the include that breaks it" yes \
    "$(grep -q 'about/handlers.cpp:.*qt/backend.h' <<<"$out" && echo yes || echo no)"
checks_summary
