#!/usr/bin/python3
"""Reads the clock's windows from outside through the accessibility bus (AT-SPI), as a screen
reader does: the texts that Qt shows in its fields and labels, and where they are in the window.

    a11y.py start          starts the accessibility bus and its registry, so that the clock
                           joins them at once
    a11y.py dump TITLE     one line per showing element of that window:
                           role, name, text, x, y, width, height, tab-separated; pixels from
                           the window's top left corner, which unlike screen positions do not
                           depend on the program having heard where the window manager put it
    a11y.py describe TITLE one line per element of that window, shown or not: role, name,
                           description, text, actions (comma-separated) and states
                           (showing, focused, selected), tab-separated
    a11y.py watch SEEN STOP  listens to the text-changed events of Form1's fields and reads
                           their texts every 20 ms, each time writing them to the file SEEN
                           ("name<tab>text" lines), until the file STOP is there; then one line
                           per field: name, insert events, delete events, changes of its text
                           seen; then a line
                           "unoffered COUNT TYPES": the events of any kind (object, window,
                           focus) whose source is no element of the clock's tree, and their
                           types, comma-separated ("-" for none)
    a11y.py selection TITLE NAME   the selection of that text element, "start end", and its caret
    a11y.py act TITLE NAME ACTION  does that action of the element of that name
    a11y.py text TITLE NAME        the text of that element now; status 1, and nothing, if that
                                   window or element is not there (yet, or any more)
"""
import os
import sys
import time

import pyatspi


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def window(title, wait=60):
    """The clock's showing window of that title, once it has joined the bus. A slow machine
    may take long for that; a test waits, as the clock it holds waits too."""
    deadline = time.time() + wait
    while True:
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.name != "clock":
                continue
            for frame in app:
                if frame is not None and frame.name == title and showing(frame):
                    return frame
        if time.time() > deadline:
            return None
        time.sleep(0.1)


def text_of(accessible):
    try:
        return accessible.queryText().getText(0, -1)
    except NotImplementedError:
        return ""


def extents(accessible):
    return accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def elements(frame):
    """The showing descendants, depth first, with their rectangles in the window."""
    # Taken as screen positions less the window's own: Qt's window-relative ones are wrong.
    origin = extents(frame)
    found = []

    def walk(accessible):
        for child in accessible:
            if child is None or not showing(child):
                continue
            box = extents(child)
            found.append((child.getRoleName(), child.name, text_of(child),
                          box.x - origin.x, box.y - origin.y, box.width, box.height))
            walk(child)

    walk(frame)
    return found


def dump(title):
    frame = window(title)
    if frame is None:
        print(f"no window {title!r} on the accessibility bus", file=sys.stderr)
        return 1
    for element in elements(frame):
        print("\t".join(str(part).replace("\t", " ").replace("\n", " ") for part in element))
    return 0


def descendants(accessible):
    for child in accessible:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def actions_of(accessible):
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def states_of(accessible):
    state = accessible.getState()
    names = {pyatspi.STATE_SHOWING: "showing", pyatspi.STATE_FOCUSED: "focused",
             pyatspi.STATE_SELECTED: "selected"}
    return [name for key, name in names.items() if state.contains(key)]


def describe(title):
    frame = window(title)
    if frame is None:
        print(f"no window {title!r} on the accessibility bus", file=sys.stderr)
        return 1
    for child in descendants(frame):
        parts = (child.getRoleName(), child.name, child.description, text_of(child),
                 ",".join(actions_of(child)), ",".join(states_of(child)))
        print("\t".join(str(part).replace("\t", " ").replace("\n", " ") for part in parts))
    return 0


def named(frame, name):
    for child in descendants(frame):
        if child.name == name:
            return child
    return None


def watch(seen, stop):
    from gi.repository import GLib

    frame = window("Form1")
    if frame is None:
        print("no window Form1 on the accessibility bus", file=sys.stderr)
        return 1
    fields = [e for e in descendants(frame) if e.getRoleName() == "text"]
    app = frame.getApplication()
    offered = {app.path} | {e.path for e in descendants(app)}
    events = {}
    texts = {}
    changes = {}
    unoffered = []

    def heard(event):
        try:
            if event.source.getApplication().name != "clock":
                return
            key = (event.source.name, event.type.minor)
        except Exception:  # the source went away meanwhile
            return
        events[key] = events.get(key, 0) + 1

    def heard_any(event):
        try:
            if event.source.getApplication().name != "clock":
                return
            path = event.source.path
        except Exception:  # the source went away meanwhile
            return
        if path not in offered:
            unoffered.append(event.type)

    def read():
        for field in fields:
            text = text_of(field)
            if field.name in texts and texts[field.name] != text:
                changes[field.name] = changes.get(field.name, 0) + 1
            texts[field.name] = text
        with open(seen + ".new", "w") as out:
            out.writelines(f"{name}\t{text}\n" for name, text in texts.items())
        os.replace(seen + ".new", seen)
        if os.path.exists(stop):
            # Once the events already sent, read with the texts, have been heard.
            GLib.idle_add(lambda: pyatspi.Registry.stop() and False)
            return False
        return True

    pyatspi.Registry.registerEventListener(heard, "object:text-changed")
    pyatspi.Registry.registerEventListener(heard_any, "object", "window", "focus")
    read()
    GLib.timeout_add(20, read)
    pyatspi.Registry.start()
    for field in fields:
        print(field.name, events.get((field.name, "insert"), 0),
              events.get((field.name, "delete"), 0), changes.get(field.name, 0))
    print("unoffered", len(unoffered), ",".join(sorted(set(map(str, unoffered)))) or "-")
    return 0


def selection(title, name):
    frame = window(title)
    element = named(frame, name) if frame else None
    if element is None:
        print(f"no {name!r} in {title!r}", file=sys.stderr)
        return 1
    text = element.queryText()
    start, end = text.getSelection(0) if text.getNSelections() > 0 else (0, 0)
    print(start, end, text.caretOffset)
    return 0


def act(title, name, action):
    frame = window(title)
    element = named(frame, name) if frame else None
    if element is None:
        print(f"no {name!r} in {title!r}", file=sys.stderr)
        return 1
    names = actions_of(element)
    if action not in names:
        print(f"{name!r} offers {names!r}, not {action!r}", file=sys.stderr)
        return 1
    return 0 if element.queryAction().doAction(names.index(action)) else 1


def text(title, name):
    try:
        frame = window(title, wait=0)
        element = named(frame, name) if frame else None
        if element is None:
            return 1
        print(text_of(element))
    except Exception:  # the program went away meanwhile
        return 1
    return 0


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "start":
        sys.exit(0 if pyatspi.Registry.getDesktop(0) is not None else 1)
    if command == "joined":
        sys.exit(0 if window(sys.argv[2]) is not None else 1)
    if command == "dump":
        sys.exit(dump(sys.argv[2]))
    if command == "describe":
        sys.exit(describe(sys.argv[2]))
    if command == "watch":
        sys.exit(watch(sys.argv[2], sys.argv[3]))
    if command == "selection":
        sys.exit(selection(sys.argv[2], sys.argv[3]))
    if command == "text":
        sys.exit(text(sys.argv[2], sys.argv[3]))
    if command == "act":
        sys.exit(act(sys.argv[2], sys.argv[3], sys.argv[4]))
    sys.exit(f"unknown command {command}")
