#!/usr/bin/python3
"""Runs the screen reader Orca in a test's private session and reads what it says.

    reader.py run LOG        runs Orca until it is ended (SIGTERM), writing its debug log to LOG
                           line by line, so that what it says can be read while it runs
    reader.py said LOG [FROM] what Orca has said, one utterance a line, from the FROM'th on
                           (counted from 0; default: all)
    reader.py count LOG      how many utterances it has said so far
    reader.py ready LOG      whether it has started and listens to the desktop

Orca is run in this process rather than as /usr/bin/orca: that one opens its log buffered, so
that nothing can be read before it ends, and refuses to start while any other process named
orca runs on the machine, as another session's may. Speech goes nowhere: every utterance is in
the log (as "SPEECH OUTPUT:") whether or not a speech synthesizer is there to say it, and no
speech daemon is left behind.
"""
import re
import sys

# The utterance between quotes, then maybe the voice's name and its settings.
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\w+)? ?(?:[\[{].*)?$")


def run(log):
    sys.argv = [sys.argv[0]]
    from orca import debug

    debug.debugLevel = debug.LEVEL_INFO
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(log, "w", buffering=1, encoding="utf-8")

    from orca import orca, settings

    # No synthesizer: Orca then only logs what it would say.
    settings.speechServerFactory = None
    settings.speechFactoryModules = []
    manager = orca.getSettingsManager()
    manager.activate(None, {})
    sys.path.insert(0, manager.getPrefsDir())
    return orca.main()


def utterances(log):
    said = []
    try:
        with open(log, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                found = SPOKEN.search(line)
                if found:
                    # Orca writes the utterance as is, between quotes; keep it as written.
                    said.append(found.group(1))
    except FileNotFoundError:
        pass
    return said


def ready(log):
    """Whether Orca has set up its listeners and runs its event loop."""
    try:
        with open(log, encoding="utf-8", errors="replace") as lines:
            return any("ORCA: Starting registry" in line for line in lines)
    except FileNotFoundError:
        return False


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "run":
        sys.exit(run(sys.argv[2]))
    if command == "said":
        start = int(sys.argv[3]) if len(sys.argv) > 3 else 0
        for utterance in utterances(sys.argv[2])[start:]:
            print(utterance)
        sys.exit(0)
    if command == "count":
        print(len(utterances(sys.argv[2])))
        sys.exit(0)
    if command == "ready":
        sys.exit(0 if ready(sys.argv[2]) else 1)
    sys.exit(f"unknown command {command}")
