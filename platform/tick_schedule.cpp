/*
 * Turns wall-clock readings into waits: first and next pick the least wait, untilTick finds the
 * boundary, and settle notes whether it begins a second.
 */
#include "platform/tick_schedule.h"

namespace platform {

std::chrono::nanoseconds untilTick(TickSchedule::WallTime now, std::chrono::milliseconds interval,
                                   std::chrono::nanoseconds least) {
    using std::chrono::nanoseconds;
    const nanoseconds period = interval;
    // The multiple at or before the earliest time allowed, before 1970 too, where % alone
    // would round toward zero.
    const nanoseconds earliest = now.time_since_epoch() + least;
    nanoseconds boundary = earliest - (earliest % period + period) % period;
    // For a 100 ms interval, now at 1030 ms and least 50 ms, earliest is 1080, so boundary moves
    // from 1000 to 1100 and the wait is 70.1 ms.
    if (boundary + kTickMargin < earliest) boundary += period;
    return boundary + kTickMargin - now.time_since_epoch();
}

std::chrono::nanoseconds TickSchedule::settle(WallTime now, std::chrono::nanoseconds wait) {
    using std::chrono::nanoseconds;
    // The margin comes off first; with it, a tick on a whole second would leave a remainder.
    const nanoseconds tick = now.time_since_epoch() + wait - kTickMargin;
    const nanoseconds second = std::chrono::seconds(1);
    beginsSecond_ = (tick % second + second) % second == nanoseconds::zero();
    return wait;
}

std::chrono::nanoseconds TickSchedule::first(WallTime now) {
    last_ = now;
    return settle(now, untilTick(now, interval_, std::chrono::nanoseconds(interval_) / 2));
}

std::chrono::nanoseconds TickSchedule::next(WallTime now) {
    // An empty last_ equals no time, so without an earlier call this is false.
    const bool heldStill = last_ == now;
    last_ = now;
    if (heldStill) {
        beginsSecond_ = false;  // plain intervals, on no boundary
        return interval_;
    }
    return settle(now, untilTick(now, interval_, std::chrono::nanoseconds(interval_) / 5));
}

}  // namespace platform
