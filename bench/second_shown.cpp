// Starts a program just after a quarter-minute mark of the real clock and prints, in
// milliseconds, how late each new second showed on screen and how late the program ended:
//   second_shown [--menu|--move] -- command [args...]
// Prints one line, "shown=1.8,0.9,... gone=1.3 exited=4.2":
// - shown: each change of the time field's pixels after it first showed text (a new second),
//   past the start of the second it fell in;
// - gone: when the last window was unmapped; exited: when the process ended; both past the mark.
// What it times is what a user sees: XDamage, and the field's pixels read after each drawing.
// A change narrower than kMinColumns is a blinking text cursor, not a second.
// --menu and --move hold the mouse's first button down (xdotool, through XTEST) on the menu
// bar's second item or on the title bar, from the first text to the end, so that the menu's or
// the move's modal loop runs; only the seconds from half a second after the press count.
// No window manager is wanted: the windows are the root's children.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "x_watch.h"

namespace {

constexpr int kMinColumns = 4;
constexpr int kFieldWidth = 81;
constexpr int kFieldHeight = 25;
// s: past the mark's own second, which a first tick would read and end the run at once
constexpr double kStartPastMark = 1.0;
constexpr double kGiveUpS = 40;

double wallNow() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

struct Watched {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool mapped = false;
    std::vector<unsigned long> pixels;  // as last seen, once it showed text
};

// The time field's pixels, or none if they cannot be read (not viewable, gone). It is Text1, at
// 8,40 81x25 in a client area of 180x120 at the bottom of the window, which a frame drawn by the
// program itself (Wine's, without a window manager) surrounds evenly at the sides and bottom.
std::vector<unsigned long> pixelsOf(Display* display, Window window, const Watched& watched) {
    std::vector<unsigned long> pixels;
    const int border = (watched.width - 180) / 2;
    const int x = border + 8;
    const int y = watched.height - border - 120 + 40;
    if (border < 0 || y < 0) return pixels;
    XImage* image = XGetImage(display, window, x, y, kFieldWidth, kFieldHeight, AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    pixels.reserve(static_cast<std::size_t>(kFieldWidth) * kFieldHeight);
    for (int row = 0; row < kFieldHeight; ++row) {
        for (int column = 0; column < kFieldWidth; ++column) {
            pixels.push_back(XGetPixel(image, column, row) & 0xffffff);
        }
    }
    XDestroyImage(image);
    return pixels;
}

// How many columns differ between two images of a window of that width.
int changedColumns(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b,
                   int width) {
    if (a.size() != b.size() || width <= 0) return width;
    std::vector<bool> changed(static_cast<std::size_t>(width), false);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) changed[i % static_cast<std::size_t>(width)] = true;
    }
    int columns = 0;
    for (const bool c : changed) columns += c ? 1 : 0;
    return columns;
}

// Enough dark pixels on a light ground to be text: not a window still undrawn.
bool showsText(const std::vector<unsigned long>& pixels) {
    long dark = 0;
    long light = 0;
    for (const unsigned long pixel : pixels) {
        const long luma =
            (long((pixel >> 16) & 0xff) * 3 + long((pixel >> 8) & 0xff) * 6 + long(pixel & 0xff)) /
            10;
        (luma < 128 ? dark : light) += 1;
    }
    return dark > 20 && light > dark;
}

// s: from the press to the first second counted, so that the modal loop has begun
constexpr double kModalSettle = 0.5;

enum class Hold { Free, Menu, Move };

// Where the button is held: the title bar's middle, or the menu bar's second item ("About", which
// a press alone does not choose), above the 180x120 client area inside Wine's frame.
void press(const Watched& watched, Hold hold) {
    const int border = (watched.width - 180) / 2;
    const int clientTop = watched.y + watched.height - border - 120;
    const int x = hold == Hold::Move ? watched.x + watched.width / 2 : watched.x + border + 45;
    const int y = hold == Hold::Move ? watched.y + border + 8 : clientTop - 9;
    char command[128];
    std::snprintf(command, sizeof command, "xdotool mousemove %d %d mousedown 1", x, y);
    if (std::system(command) != 0) std::fprintf(stderr, "second_shown: %s failed\n", command);
}

}  // namespace

int main(int argc, char* argv[]) {
    Hold hold = Hold::Free;
    if (argc > 1 && std::strcmp(argv[1], "--menu") == 0) hold = Hold::Menu;
    if (argc > 1 && std::strcmp(argv[1], "--move") == 0) hold = Hold::Move;
    if (hold != Hold::Free) {
        --argc;
        ++argv;
    }
    if (argc < 3 || std::strcmp(argv[1], "--") != 0) {
        std::fprintf(stderr, "usage: second_shown [--menu|--move] -- command [args...]\n");
        return 2;
    }
    int damageEvent = 0;
    Display* display = xwatch::openWatching("second_shown", damageEvent);
    if (display == nullptr) return 2;
    const Window root = DefaultRootWindow(display);

    // Just after a quarter-minute mark: the last one's if that moment is still to come, so that
    // a run started as the one before it ends waits no quarter minute.
    const double now = wallNow();
    double start = std::floor(now / 15) * 15 + kStartPastMark;
    if (start <= now) start += 15;
    const double wait = start - now;
    timespec pause{static_cast<time_t>(wait), static_cast<long>((wait - std::floor(wait)) * 1e9)};
    nanosleep(&pause, nullptr);
    const double mark = (std::floor(start / 15) + 1) * 15;  // the one it is due to end at

    const pid_t child = xwatch::startProgram(argv + 2);

    std::map<Window, Watched> windows;
    std::vector<double> shown;
    double gone = -1;
    double exited = -1;
    double pressed = -1;
    bool everMapped = false;
    while (exited < 0 && wallNow() - start < kGiveUpS) {
        if (XPending(display) == 0) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 5);
            if (waitpid(child, nullptr, WNOHANG) == child) exited = wallNow();
            if (XPending(display) == 0) continue;
        }
        std::map<Window, double> drawn;  // and when the first drawing of this round came
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            const double at = wallNow();
            if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
                const Window window = event.xcreatewindow.window;
                windows[window] = {event.xcreatewindow.x,
                                   event.xcreatewindow.y,
                                   event.xcreatewindow.width,
                                   event.xcreatewindow.height,
                                   false,
                                   {}};
                XDamageCreate(display, window, XDamageReportNonEmpty);
            } else if (event.type == ConfigureNotify && windows.count(event.xconfigure.window)) {
                Watched& watched = windows[event.xconfigure.window];
                watched.x = event.xconfigure.x;
                watched.y = event.xconfigure.y;
                watched.width = event.xconfigure.width;
                watched.height = event.xconfigure.height;
                watched.pixels.clear();
            } else if (event.type == MapNotify && windows.count(event.xmap.window)) {
                windows[event.xmap.window].mapped = true;
                everMapped = true;
                drawn.emplace(event.xmap.window, at);
            } else if (event.type == UnmapNotify && windows.count(event.xunmap.window)) {
                windows[event.xunmap.window].mapped = false;
                bool anyMapped = false;
                for (const auto& [window, watched] : windows)
                    anyMapped = anyMapped || watched.mapped;
                if (!anyMapped && gone < 0) gone = at;
            } else if (event.type == damageEvent + XDamageNotify) {
                const auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
                if (windows.count(damage->drawable)) drawn.emplace(damage->drawable, at);
                // Reported again at the next drawing only once taken off.
                XDamageSubtract(display, damage->damage, None, None);
            }
        }
        for (const auto& [window, at] : drawn) {
            Watched& watched = windows[window];
            if (!watched.mapped) continue;
            std::vector<unsigned long> pixels = pixelsOf(display, window, watched);
            if (pixels.empty()) continue;
            if (watched.pixels.empty()) {
                if (showsText(pixels)) watched.pixels = std::move(pixels);
                if (hold != Hold::Free && pressed < 0 && !watched.pixels.empty()) {
                    press(watched, hold);
                    pressed = wallNow();
                }
                continue;
            }
            if (changedColumns(watched.pixels, pixels, kFieldWidth) >= kMinColumns) {
                if (hold == Hold::Free || at - pressed >= kModalSettle)
                    shown.push_back((at - std::floor(at)) * 1e3);
                watched.pixels = std::move(pixels);
            }
        }
    }
    if (pressed >= 0 && std::system("xdotool mouseup 1") != 0) {
        std::fprintf(stderr, "second_shown: xdotool mouseup 1 failed\n");
    }
    std::string list;
    for (const double ms : shown) {
        char item[32];
        std::snprintf(item, sizeof item, "%s%.2f", list.empty() ? "" : ",", ms);
        list += item;
    }
    if (exited < 0) {
        kill(-child, SIGTERM);
        waitpid(child, nullptr, 0);
        std::fprintf(stderr, "second_shown: still running %.0f s on, shown=%s\n", kGiveUpS,
                     list.c_str());
        return 1;
    }
    XCloseDisplay(display);
    if (!everMapped || shown.empty()) {
        std::fprintf(stderr, "second_shown: no second seen to change\n");
        return 1;
    }
    std::printf("shown=%s gone=%.2f exited=%.2f\n", list.c_str(),
                gone < 0 ? -1.0 : (gone - mark) * 1e3, (exited - mark) * 1e3);
    return 0;
}
