#pragma once

// What first_paint and second_shown share: a display with XDamage whose top-level windows are
// watched as they come, and the program started in a process group of its own.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>

namespace xwatch {

// Windows that go away or are not viewable yet make reads fail; that is not an error here.
inline int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// The display, told to report the root's new children; nullptr (said on stderr) without an X
// display or XDamage. damageEvent: the first event number of XDamage.
inline Display* openWatching(const char* tool, int& damageEvent) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: no X display\n", tool);
        return nullptr;
    }
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "%s: no XDamage\n", tool);
        XCloseDisplay(display);
        return nullptr;
    }
    XSetErrorHandler(ignoreErrors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    return display;
}

// Runs command[0] with its arguments in a process group of its own, so that ending the group
// ends whatever it started (the faketime or Wine wrapper's children).
inline pid_t startProgram(char* command[]) {
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        execvp(command[0], command);
        _exit(127);
    }
    setpgid(child, child);
    return child;
}

}  // namespace xwatch
