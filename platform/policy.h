#pragma once

// The decisions that do not depend on the toolkit, made once for every backend: where things go
// in pixels, in which order, which face stands in for a missing one and how far it may shrink,
// and which picture a screen's density calls for. Backends carry these out.

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/definition.h"

namespace platform {

// 96 dpi: one logical pixel is one device pixel, 15 twips.
inline constexpr double kBaseDpi = 96.0;

// The pixels of a length in twips at this many dots per inch, rounded to the nearest.
int twipsToPixels(int twips, double dpi);
Rect toPixels(const Rect& twips, double dpi);

// Controls in tab order: those with a tab index by it, then the others in definition order.
std::vector<const ControlDef*> inTabOrder(std::span<const ControlDef> controls);

// Only text boxes take the keyboard focus; labels, pictures and timers are passed over.
constexpr bool takesFocus(ControlKind kind) {
    return kind == ControlKind::TextBox;
}

// The top-left corner of a centred window of this outer size in the work area (the primary
// screen less its panels): a window too big for it keeps its top-left corner inside.
struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(Point, Point) = default;
};
Point centredIn(const Rect& workArea, int width, int height);

// Stand-in faces, in order of likeness to a handwritten face, on either system; the first one
// installed with the font's character set is used, else the system's default face.
std::span<const std::string_view> fallbackFaces();
using FaceInstalled = std::function<bool(std::string_view face, int charset)>;
std::string chooseTypeface(const Font& font, const FaceInstalled& installed,
                           std::string_view defaultFace);

// A stand-in face is often wider than the one asked for. It gives up size in quarter points,
// down to 70 % of the size asked for and never below, until the text fits its box; this is done
// when the control is built, at a new DPI, and after every change of the text.
inline constexpr double kSmallestStandInScale = 0.7;
inline constexpr double kFontStep = 0.25;
bool standsIn(const Font& font, std::string_view chosenFace);
double fittingPoints(double requested, const std::function<bool(double points)>& fits);

// A timer runs only with an interval above 0 ms; 0 is no timer, as a disabled one.
constexpr bool timerRuns(int intervalMs) {
    return intervalMs > 0;
}

// A timer's ticks fall on the wall clock's multiples of its interval (for 100 ms, its tenths), a
// margin past each, so that a tick never reads the clock just before the boundary it was meant
// for. Each wait is worked out afresh from the clock, so a step or a resume is caught at the next
// tick. The first tick comes at the first such time at least half an interval after the timer
// starts, the one nearest to one interval after it: on average when a plain timer's would.
// Later ones come at the first at least a fifth of an interval ahead, so that a late tick is not
// followed by one at once. A wall clock that has not moved since the last tick (held still,
// as a test may hold it) gets plain intervals: never a wait of nothing, never a busy loop. Every
// wait lies between a fifth of an interval and one and a half. Backends round a wait up, never
// down, to what their timers can do. The margin is more than the wall clock can drift from the
// timers' own clock over a 100 ms timer's longest wait: a clock being corrected runs at most
// 0.05 % fast or slow, 75 us in 150 ms.
inline constexpr std::chrono::microseconds kTickMargin{100};

class TickSchedule {
  public:
    using WallTime = std::chrono::system_clock::time_point;
    explicit TickSchedule(std::chrono::milliseconds interval) : interval_(interval) {}
    // The wait to the first tick, for a timer started when the wall clock read `now`.
    std::chrono::nanoseconds first(WallTime now);
    // The wait to the next tick, the wall clock reading `now` after a tick.
    std::chrono::nanoseconds next(WallTime now);

  private:
    std::chrono::milliseconds interval_;
    std::optional<WallTime> last_;
};

// The wait from `now` to the first multiple of the interval on the wall clock, plus the margin,
// that is at least `least` ahead.
std::chrono::nanoseconds untilTick(TickSchedule::WallTime now, std::chrono::milliseconds interval,
                                   std::chrono::nanoseconds least);

// Pictures and icons come at 1x and 2x. The 2x rendering serves any density above 1 logical
// pixel per device pixel; either is drawn at the picture's own size in logical pixels.
int renderingScale(double devicePixelsPerLogical);

}  // namespace platform
