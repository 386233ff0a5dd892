// How long a program takes, from just before its start, until its window is mapped and until
// its time text first shows on screen, in milliseconds; the program is then ended.
//   first_paint clock|window -- command [args...]
// - "clock": the time field of a 180x120 client area below a menu bar (the clock, the floors,
//   clock.exe under Wine);
//   "window": anywhere in the window (xclock).
// - What it times is what a user sees: XDamage, and the screen's pixels read after each drawing.
// - Text is shown once the area is mostly light (an undrawn window shows what lay beneath) and
//   dark pixels span at least kMinColumns of its columns (a text cursor spans one).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "x_watch.h"

namespace {

constexpr int kMinColumns = 12;
constexpr double kMinLight = 0.6;
constexpr double kGiveUpMs = 10000;

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Watched {
    int width = 0;
    int height = 0;
    bool mapped = false;
};

bool showsText(Display* display, Window window, const Watched& watched, bool clockArea) {
    int x = 0, y = 0, width = watched.width, height = watched.height;
    if (clockArea) {
        // Text1: 8,40 81x25 in the client area; the menu bar takes what is above 120 px. A frame
        // drawn by the program itself (Wine's, without a window manager) surrounds it evenly at
        // the sides and bottom.
        const int border = (watched.width - 180) / 2;
        if (border < 0) return false;
        x = border + 8 + 3;
        y = watched.height - border - 120 + 40 + 3;
        width = 81 - 6;
        height = 25 - 6;
    }
    if (width <= 0 || height <= 0 || y < 0) return false;
    XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    int columns = 0;
    long light = 0;
    for (int column = 0; column < width; ++column) {
        bool dark = false;
        for (int row = 0; row < height; ++row) {
            const unsigned long pixel = XGetPixel(image, column, row);
            const int luma =
                (int((pixel >> 16) & 0xff) * 3 + int((pixel >> 8) & 0xff) * 6 + int(pixel & 0xff)) /
                10;
            if (luma < 128) {
                dark = true;
            } else {
                ++light;
            }
        }
        if (dark) ++columns;
    }
    XDestroyImage(image);
    return columns >= kMinColumns && light >= kMinLight * width * height;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
        std::fprintf(stderr, "usage: first_paint clock|window -- command [args...]\n");
        return 2;
    }
    const bool clockArea = std::strcmp(argv[1], "clock") == 0;
    int damageEvent = 0;
    Display* display = xwatch::openWatching("first_paint", damageEvent);
    if (display == nullptr) return 2;
    const Window root = DefaultRootWindow(display);

    const double start = nowMs();
    const pid_t child = xwatch::startProgram(argv + 3);

    std::map<Window, Watched> windows;
    double mappedAt = -1, shownAt = -1;
    while (shownAt < 0 && nowMs() - start < kGiveUpMs) {
        if (XPending(display) == 0) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 50);
            if (waitpid(child, nullptr, WNOHANG) == child) break;  // ended before it showed
            if (XPending(display) == 0) continue;
        }
        // Handle everything queued, then look once at each window drawn into.
        std::map<Window, bool> drawn;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
                const Window window = event.xcreatewindow.window;
                windows[window] = {event.xcreatewindow.width, event.xcreatewindow.height, false};
                XDamageCreate(display, window, XDamageReportRawRectangles);
            } else if (event.type == ConfigureNotify && windows.count(event.xconfigure.window)) {
                Watched& watched = windows[event.xconfigure.window];
                watched.width = event.xconfigure.width;
                watched.height = event.xconfigure.height;
            } else if (event.type == MapNotify && windows.count(event.xmap.window)) {
                windows[event.xmap.window].mapped = true;
                if (mappedAt < 0) mappedAt = nowMs() - start;
                drawn[event.xmap.window] = true;
            } else if (event.type == UnmapNotify && windows.count(event.xunmap.window)) {
                windows[event.xunmap.window].mapped = false;
            } else if (event.type == damageEvent + XDamageNotify) {
                const auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
                if (windows.count(damage->drawable)) drawn[damage->drawable] = true;
            }
        }
        for (const auto& [window, yes] : drawn) {
            const Watched& watched = windows[window];
            if (watched.mapped && showsText(display, window, watched, clockArea)) {
                shownAt = nowMs() - start;
                break;
            }
        }
    }
    kill(-child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (shownAt < 0) {
        std::fprintf(stderr, "first_paint: no time text within %.0f ms\n", kGiveUpMs);
        return 1;
    }
    std::printf("%.1f %.1f\n", mappedAt, shownAt);
    return 0;
}
