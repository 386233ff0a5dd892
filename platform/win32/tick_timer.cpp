// A timer control's ticks, from a waitable timer and SetTimer beside it.
#include "platform/win32/tick_timer.h"

#include "timetext/timetext.h"

namespace platform::win32 {

namespace {

// Not in every SDK's headers yet; the flag is refused where the system lacks it.
constexpr DWORD kHighResolutionTimer = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// How much sooner than its due time a WM_TIMER may come and still be the armed tick's: the
// system's clocks may disagree by a little, and a stale one comes a whole wait sooner.
constexpr std::chrono::milliseconds kStaleTimerSlack{2};
// One timer interrupt at the system's default rate (15.6 ms), and a little.
constexpr UINT kModalLoopSlackMs = 16;

}  // namespace

TickTimer::TickTimer(const ControlDef& definition, HWND window, int id)
    : definition_(definition),
      window_(window),
      id_(id),
      schedule_(std::chrono::milliseconds(definition.intervalMs)) {
    // Before Windows 10 1803, a plain one: it comes at the first timer interrupt past its due
    // time, with no round-up to whole milliseconds as SetTimer's.
    for (const DWORD flags : {kHighResolutionTimer, DWORD{0}}) {
        if (waitable_) break;
        waitable_.reset(CreateWaitableTimerExW(nullptr, nullptr, flags, TIMER_ALL_ACCESS));
    }
}

bool TickTimer::start() {
    return arm(schedule_.first(timetext::wallNow()));
}

bool TickTimer::armNext() {
    return stopped_ || arm(schedule_.next(timetext::wallNow()));
}

bool TickTimer::arm(std::chrono::nanoseconds wait) {
    using Ticks = std::chrono::duration<LONGLONG, std::ratio<1, 10'000'000>>;  // 100 ns
    // Rounded up: a tick may come late, never before its time.
    const auto ms = static_cast<UINT>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
    const auto id = static_cast<UINT_PTR>(id_);
    due_ = MonotonicClock::now() + wait;
    if (waitable_) {
        LARGE_INTEGER due{};
        due.QuadPart = -std::chrono::ceil<Ticks>(wait).count();  // negative: from now
        if (SetWaitableTimer(waitable_.get(), &due, 0, nullptr, nullptr, FALSE)) {
            waitableArmed_ = true;
            // The system's modal loops (a menu held open, a frame being dragged) wait on no
            // timer of ours: SetTimer, due a timer interrupt after it, ticks in them instead.
            return SetTimer(window_, id, ms + kModalLoopSlackMs, nullptr) != 0;
        }
        waitable_.reset();  // SetTimer alone from now on
    }
    waitableArmed_ = false;
    return SetTimer(window_, id, ms, nullptr) != 0;
}

bool TickTimer::take(bool waited) {
    if (stopped_) return false;
    // A WM_TIMER of the arming before, generated while a late wake-up took the waitable
    // timer's tick: re-arming need not take it back, and it is no tick of the one armed now.
    if (!waited && waitable_ && MonotonicClock::now() + kStaleTimerSlack < due_) {
        return false;
    }
    // SetTimer's tick, in a modal loop or after a late wake-up: the waitable timer may have come
    // due unseen meanwhile. Cancelling leaves it signalled, and neither that nor arming it again
    // takes the signal back: taken here, or its tick would come again at once.
    if (!waited && waitable_) {
        CancelWaitableTimer(waitable_.get());
        WaitForSingleObject(waitable_.get(), 0);
    }
    waitableArmed_ = false;
    return true;
}

void TickTimer::stop() {
    stopped_ = true;
    KillTimer(window_, static_cast<UINT_PTR>(id_));
    if (waitable_) CancelWaitableTimer(waitable_.get());
    waitableArmed_ = false;
}

}  // namespace platform::win32
