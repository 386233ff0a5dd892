# The screen reader Orca in an end-to-end test's private session: source it from e2e.sh, which
# has made the session (X server, session and accessibility bus, window manager) and defines
# the kit's functions, $here and $work.
#
#   start_orca          starts Orca, reading the desktop from then on; stopped on exit
#   stop_orca           ends it, with SIGKILL if SIGTERM is not enough
#   orca_mark           from now on: what orca_said and orca_heard look at
#   orca_said           what Orca has said since the mark, one utterance a line
#   orca_heard SECONDS PATTERN   waits that long at most for an utterance since the mark that
#                       matches the extended regular expression
#   orca_key KEY...     types keys as the user does, so that Orca hears them too (xdotool key
#                       --window would send them to the window alone)

orca_log=$work/orca.log
orca_pid=
orca_from=0
reader() { /usr/bin/python3 "$here/reader.py" "$@"; }

start_orca() {
    # In English whatever the locale, so that its own words (roles, messages) are known.
    LC_ALL=C.UTF-8 LANGUAGE=en reader run "$orca_log" >"$work/orca.out" 2>&1 &
    orca_pid=$!
    at_exit stop_orca
    wait_until 30 reader ready "$orca_log"
}
stop_orca() {
    [ -n "$orca_pid" ] || return 0
    kill -TERM "$orca_pid" 2>/dev/null
    # It may not look at the signal until its event loop wakes.
    wait_until 5 eval '! kill -0 "$orca_pid" 2>/dev/null' || kill -KILL "$orca_pid" 2>/dev/null
    wait "$orca_pid" 2>/dev/null
    orca_pid=
}
orca_mark() { orca_from=$(reader count "$orca_log"); }
orca_said() { reader said "$orca_log" "$orca_from"; }
orca_heard() {
    local seconds=$1 pattern=$2
    wait_until "$seconds" eval 'orca_said | grep -Eq -- "$pattern"'
}
orca_key() { xdotool key --clearmodifiers "$@"; }
