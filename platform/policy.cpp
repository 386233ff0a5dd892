/*
 * Computes layout, typeface and timer decisions from values and callbacks that the backend
 * supplies. Only TickSchedule keeps state: first records the starting time, and each next compares
 * its reading with the previous one before asking untilTick for the wait.
 */
#include "platform/policy.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace platform {

namespace {

// Windows' own script faces with Cyrillic first, then those of URW and TeX Gyre on Linux.
constexpr std::array<std::string_view, 5> kFallbackFaces{"Segoe Script", "Gabriola", "Z003",
                                                         "URW Chancery L", "TeX Gyre Chorus"};

}  // namespace

int twipsToPixels(int twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

Rect toPixels(const Rect& twips, double dpi) {
    return Rect{twipsToPixels(twips.left, dpi), twipsToPixels(twips.top, dpi),
                twipsToPixels(twips.width, dpi), twipsToPixels(twips.height, dpi)};
}

// The pointers refer into the caller's array, which must outlive the result.
std::vector<const ControlDef*> inTabOrder(std::span<const ControlDef> controls) {
    std::vector<const ControlDef*> ordered;
    for (const ControlDef& control : controls) ordered.push_back(&control);
    const auto key = [](const ControlDef* c) { return c->tabIndex < 0 ? INT_MAX : c->tabIndex; };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const ControlDef* a, const ControlDef* b) { return key(a) < key(b); });
    return ordered;
}

Point centredIn(const Rect& workArea, int width, int height) {
    return Point{std::max(workArea.left, workArea.left + (workArea.width - width) / 2),
                 std::max(workArea.top, workArea.top + (workArea.height - height) / 2)};
}

std::span<const std::string_view> fallbackFaces() {
    return kFallbackFaces;
}

std::string chooseTypeface(const Font& font, const FaceInstalled& installed,
                           std::string_view defaultFace) {
    // The face must be installed with the font's character set, not just by name.
    if (installed(font.typeface, font.charset)) return std::string(font.typeface);
    for (const std::string_view face : kFallbackFaces) {
        if (installed(face, font.charset)) return std::string(face);
    }
    return std::string(defaultFace);
}

bool standsIn(const Font& font, std::string_view chosenFace) {
    return chosenFace != font.typeface;
}

double fittingPoints(double requested, const std::function<bool(double points)>& fits) {
    double points = requested;
    // Tests the requested size first, so text that already fits keeps it.
    while (!fits(points) && points - kFontStep >= requested * kSmallestStandInScale) {
        points -= kFontStep;
    }
    return points;
}

// The interval must be above zero, as it is used as a divisor. With 100 ms, a reading 30 ms past a
// multiple and a least wait of 50 ms, the earliest time is 80 ms past; the next multiple is taken
// and the wait is 70.1 ms.
std::chrono::nanoseconds untilTick(TickSchedule::WallTime now, std::chrono::milliseconds interval,
                                   std::chrono::nanoseconds least) {
    using std::chrono::nanoseconds;
    const nanoseconds period = interval;
    // The multiple at or before the earliest time allowed, before 1970 too, where % alone
    // would round toward zero.
    const nanoseconds earliest = now.time_since_epoch() + least;
    // The second % makes the remainder non-negative: for -30 ms and a period of 100 it is 70,
    // giving -100 rather than 0.
    nanoseconds boundary = earliest - (earliest % period + period) % period;
    // A multiple just before the earliest time still serves if the margin carries it there;
    // otherwise the next one is used.
    if (boundary + kTickMargin < earliest) boundary += period;
    return boundary + kTickMargin - now.time_since_epoch();
}

std::chrono::nanoseconds TickSchedule::first(WallTime now) {
    last_ = now;
    // Halved in nanoseconds, because whole milliseconds would cut half of 5 ms to 2.
    return untilTick(now, interval_, std::chrono::nanoseconds(interval_) / 2);
}

std::chrono::nanoseconds TickSchedule::next(WallTime now) {
    // Compared before last_ is overwritten; with no earlier reading the empty optional is unequal,
    // so the wait comes from untilTick.
    const bool heldStill = last_ == now;
    last_ = now;
    if (heldStill) return interval_;
    return untilTick(now, interval_, std::chrono::nanoseconds(interval_) / 5);
}

int renderingScale(double devicePixelsPerLogical) {
    return devicePixelsPerLogical > 1.0 ? 2 : 1;
}

}  // namespace platform
