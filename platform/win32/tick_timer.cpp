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

TimerCalls& timerCalls() {
    static TimerCalls calls;
    return calls;
}

TickTimer::TickTimer(const ControlDef& definition, HWND window, int id)
    : definition_(definition),
      window_(window),
      id_(id),
      schedule_(std::chrono::milliseconds(definition.intervalMs)) {
    // Before Windows 10 1803, a plain one: it comes at the first timer interrupt past its due
    // time, with no round-up to whole milliseconds as SetTimer's.
    for (const DWORD flags : {kHighResolutionTimer, DWORD{0}}) {
        if (waitable_) break;
        waitable_.reset(
            timerCalls().createWaitableTimerEx(nullptr, nullptr, flags, TIMER_ALL_ACCESS));
    }
    // The system's modal loops (a menu held open, a frame being dragged) wait on no timer of
    // ours, but they dispatch what is posted: the system's wait thread posts the waitable
    // timer's tick, and does nothing else. Without it, SetTimer's WM_TIMER ticks there.
    if (waitable_ && !RegisterWaitForSingleObject(&registeredWait_, waitable_.get(), signalled,
                                                  this, INFINITE, WT_EXECUTEINWAITTHREAD)) {
        registeredWait_ = nullptr;
    }
}

TickTimer::~TickTimer() {
    // Waits for a callback under way, which uses this object.
    if (registeredWait_) UnregisterWaitEx(registeredWait_, INVALID_HANDLE_VALUE);
}

void CALLBACK TickTimer::signalled(void* timer, BOOLEAN /*timedOut*/) {
    const auto* self = static_cast<const TickTimer*>(timer);
    PostMessageW(self->window_, kTimerDueMessage, static_cast<WPARAM>(self->id_),
                 static_cast<LPARAM>(Wake::Posted));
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
            // Due a timer interrupt after the waitable timer: it ticks where that went unseen.
            return timerCalls().setTimer(window_, id, ms + kModalLoopSlackMs, nullptr) != 0;
        }
        if (registeredWait_) UnregisterWaitEx(registeredWait_, INVALID_HANDLE_VALUE);
        registeredWait_ = nullptr;
        waitable_.reset();  // SetTimer alone from now on
    }
    waitableArmed_ = false;
    return timerCalls().setTimer(window_, id, ms, nullptr) != 0;
}

bool TickTimer::take(Wake wake) {
    if (stopped_) return false;
    // A WM_TIMER of the arming before, generated while a late wake-up took the waitable
    // timer's tick (re-arming need not take it back), or the wait thread's post of a tick that
    // WM_TIMER took meanwhile: no tick of the one armed now.
    if (wake != Wake::Waited && waitable_ && MonotonicClock::now() + kStaleTimerSlack < due_) {
        return false;
    }
    // SetTimer's tick, after a late wake-up: the waitable timer may have come due unseen
    // meanwhile. Cancelling leaves it signalled, and neither that nor arming it again takes the
    // signal back: taken here, or its tick would come again at once.
    if (wake == Wake::SetTimer && waitable_) {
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
