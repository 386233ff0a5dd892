#!/usr/bin/env bash
# The arrows point one way: the windows (clock/, about/) and the layer (platform/*.h, *.cpp)
# never include a backend, the layer never includes a window, timetext/ includes nothing of
# ours. Usage: include_rule.sh <source root>; prints each include that breaks the rule.
set -uo pipefail
root=$1
broken=0
rule() {  # folder, files, forbidden include pattern, what it breaks
    local hits
    hits=$(cd "$root" && grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($3)" $2 2>/dev/null)
    if [ -n "$hits" ]; then
        echo "$4:"
        echo "$hits"
        broken=1
    fi
}
rule windows "clock/*.cpp clock/*.h about/*.cpp about/*.h" "platform/(qt|win32)/|platform/(backend|layer)\.h" \
    "a window includes a backend or the backends' side of the layer"
rule layer "platform/*.cpp platform/*.h" "platform/(qt|win32)/|clock/|about/|app/" \
    "the layer includes a backend, a window or the program"
rule backends "platform/qt/* platform/win32/*" "clock/|about/|app/" "a backend includes a window"
rule timetext "timetext/*.cpp timetext/*.h" "platform/|clock/|about/|app/" \
    "timetext includes something of ours"
[ $broken -eq 0 ] && echo "include rule kept"
exit $broken
