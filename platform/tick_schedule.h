#pragma once

// When a timer ticks, decided once for every backend; a backend offers a one-shot timer and
// arms it for each wait worked out here.

#include <chrono>
#include <optional>

namespace platform {

// A timer runs only with an interval above 0 ms; 0 is no timer, as a disabled one.
constexpr bool timerRuns(int intervalMs) {
    return intervalMs > 0;
}

// The rules, on the wall clock (timetext::wallNow):
// - Ticks fall on its multiples of the interval (for 100 ms, its tenths), kTickMargin past
//   each, so that a tick never reads the clock just before the boundary it was meant for.
// - Each wait is worked out afresh from the clock, so a step or a resume is caught at the next
//   tick.
// - The first tick: the first such time at least half an interval after the timer starts, the
//   one nearest to one interval on, when a plain timer's would come on average.
// - Each later tick: the first such time at least a fifth of an interval ahead, so that a late
//   tick is not followed by one at once.
// - A clock held still since the last tick (as a test may hold it) gets plain intervals: never
//   a wait of nothing, never a busy loop.
// - So every wait lies between a fifth of an interval and one and a half.
// - Backends round a wait up, never down, to what their timers can do.
// The margin is more than the wall clock can drift from the timers' own clock over a 100 ms
// timer's longest wait: a clock being corrected runs at most 0.05 % fast or slow, 75 us in 150 ms.
inline constexpr std::chrono::microseconds kTickMargin{100};

class TickSchedule {
  public:
    using WallTime = std::chrono::system_clock::time_point;
    explicit TickSchedule(std::chrono::milliseconds interval) : interval_(interval) {}
    // The wait to the first tick, for a timer started when the wall clock read `now`.
    std::chrono::nanoseconds first(WallTime now);
    // The wait to the next tick, the wall clock reading `now` after a tick.
    std::chrono::nanoseconds next(WallTime now);
    // Whether the tick worked out last falls on a whole second of the wall clock: the tick
    // where a shown time changes.
    bool beginsSecond() const { return beginsSecond_; }

  private:
    std::chrono::nanoseconds settle(WallTime now, std::chrono::nanoseconds wait);

    std::chrono::milliseconds interval_;
    std::optional<WallTime> last_;
    bool beginsSecond_ = false;
};

// The wait from `now` to the first multiple of the interval on the wall clock, plus the margin,
// that is at least `least` ahead.
std::chrono::nanoseconds untilTick(TickSchedule::WallTime now, std::chrono::milliseconds interval,
                                   std::chrono::nanoseconds least);

}  // namespace platform
