# Checks for the shell tests: source it, call check for each, end with checks_summary.
passes=0
failures=0
check() {  # name, expected, actual
    if [ "$2" = "$3" ]; then
        passes=$((passes + 1)); echo "ok   $1"
    else
        failures=$((failures + 1)); echo "FAIL $1: expected '$2', got '$3'"
    fi
}
# The closing line, and the status: failed if any check failed or none ran.
checks_summary() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ] && [ "$passes" -gt 0 ]
}
