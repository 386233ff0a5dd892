// A timer control's ticks, from a waitable timer and SetTimer beside it where needed.
#include "platform/win32/tick_timer.h"

#include <algorithm>

#include "timetext/timetext.h"

namespace platform::win32 {

namespace {

// Not in every SDK's headers yet; the flag is refused where the system lacks it.
constexpr DWORD kHighResolutionTimer = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// How much sooner than its due time a WM_TIMER may come and still be the armed tick's: the
// system's clocks may disagree by a little, and a stale one comes a whole wait sooner.
constexpr std::chrono::milliseconds kStaleTimerSlack{2};
// How far the waitable timer's next interval may fall from the tick asked for and be left to
// run: a quarter of kTickMargin, so that with the wall clock's drift over one interval a tick
// still comes past its tenth.
constexpr std::chrono::microseconds kPeriodSlack = kTickMargin / 4;
// One timer interrupt at the system's default rate (15.6 ms), and a little.
constexpr UINT kModalLoopSlackMs = 16;
// The most a tick that begins a second is aimed before its time, within kStaleTimerSlack. Its
// new second shows only once it is read, so the waitable timer is aimed sooner by as much as its
// last wake-ups came late (under Wine up to a millisecond: the wine server rounds a wait up to
// whole ones), and the rest waited out here; the other ticks, which change nothing shown, are
// aimed at their time and cost no waiting out.
constexpr std::chrono::microseconds kMostLead{1500};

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
}

TickTimer::~TickTimer() {
    unregisterWait();
}

void TickTimer::modalLoopEntered() {
    if (modalLoops_++ > 0 || !waitable_) return;
    // Where the wait thread is refused, SetTimer ticks in the loop.
    if (waitableArmed_ && !backstopArmed_) armBackstop();
    if (!timerCalls().registerWait(&registeredWait_, waitable_.get(), signalled, this, INFINITE,
                                   WT_EXECUTEINWAITTHREAD)) {
        registeredWait_ = nullptr;
    }
}

void TickTimer::modalLoopLeft() {
    if (modalLoops_ == 0 || --modalLoops_ > 0) return;
    unregisterWait();
}

void TickTimer::unregisterWait() {
    // Waits for a callback under way, which uses this object.
    if (registeredWait_) UnregisterWaitEx(registeredWait_, INVALID_HANDLE_VALUE);
    registeredWait_ = nullptr;
}

void CALLBACK TickTimer::signalled(void* timer, BOOLEAN /*timedOut*/) {
    const auto* self = static_cast<const TickTimer*>(timer);
    PostMessageW(self->window_, kTimerDueMessage, static_cast<WPARAM>(self->id_),
                 static_cast<LPARAM>(Wake::Posted));
}

bool TickTimer::start() {
    return arm(schedule_.first(timetext::wallNow()), true);
}

bool TickTimer::armNext() {
    // After a tick of the message loop's wait, that wait takes the next one too, unless the
    // loop leaves it meanwhile (loopLeftWait).
    return stopped_ || arm(schedule_.next(timetext::wallNow()), !loopTookTick_ || modalLoops_ > 0);
}

void TickTimer::loopLeftWait() {
    // A refusal leaves the waitable timer's tick to the loop's next wait, as before.
    if (!stopped_ && waitableArmed_ && !backstopArmed_) armBackstop();
}

bool TickTimer::armBackstop() {
    // Due a timer interrupt after the waitable timer: it ticks where that went unseen.
    const auto left = std::max(due_ - MonotonicClock::now(), MonotonicClock::duration::zero());
    const auto ms = static_cast<UINT>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    backstopArmed_ = timerCalls().setTimer(window_, static_cast<UINT_PTR>(id_),
                                           ms + kModalLoopSlackMs, nullptr) != 0;
    return backstopArmed_;
}

MonotonicClock::duration TickTimer::lead() const {
    const auto latest = *std::max_element(lateWakes_.begin(), lateWakes_.end());
    return std::min<MonotonicClock::duration>(latest + meanwhileTook_, kMostLead);
}

bool TickTimer::arm(std::chrono::nanoseconds wait, bool backstop) {
    using Ticks = std::chrono::duration<LONGLONG, std::ratio<1, 10'000'000>>;  // 100 ns
    // Rounded up: a tick may come late, never before its time.
    const auto ms = static_cast<UINT>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
    const auto id = static_cast<UINT_PTR>(id_);
    const auto due = MonotonicClock::now() + wait;
    if (waitable_) {
        const auto lead = schedule_.beginsSecond() ? this->lead() : MonotonicClock::duration{};
        const auto aim = due - lead;
        // The waitable timer runs on by whole intervals: where its next one falls on the tick
        // asked for, it is left as it is, and the tick costs no call to arm it.
        const auto next = aimed_ + std::chrono::milliseconds(definition_.intervalMs);
        const bool onTime = next >= aim - kPeriodSlack && next <= aim + kPeriodSlack;
        bool armed = running_ && onTime;
        if (armed) {
            aimed_ = next;
            due_ = next + lead;
        } else {
            const bool wasRunning = running_;
            due_ = due;
            aimed_ = aim;
            LARGE_INTEGER relative{};
            // Negative: from now.
            relative.QuadPart = -std::chrono::ceil<Ticks>(wait - lead).count();
            armed = timerCalls().setWaitableTimer(waitable_.get(), &relative,
                                                  static_cast<LONG>(definition_.intervalMs),
                                                  nullptr, nullptr, FALSE) != FALSE;
            running_ = armed;
            // A signal there now is of the run before, as the new one is due a fifth of an
            // interval on at the soonest: no tick of this one.
            if (armed && wasRunning) WaitForSingleObject(waitable_.get(), 0);
        }
        if (armed) {
            waitableArmed_ = true;
            if (backstop) return armBackstop();
            // Its WM_TIMER would wake the loop for nothing.
            if (backstopArmed_) KillTimer(window_, id);
            backstopArmed_ = false;
            return true;
        }
        unregisterWait();
        waitable_.reset();  // SetTimer alone from now on
    }
    due_ = due;
    waitableArmed_ = false;
    backstopArmed_ = false;
    return timerCalls().setTimer(window_, id, ms, nullptr) != 0;
}

bool TickTimer::take(Wake wake, const std::function<void()>& meanwhile) {
    if (stopped_) return false;
    const auto now = MonotonicClock::now();
    // A post is the waitable timer's alone: with none armed (taken already, or the waitable
    // timer dropped since it was posted), it is of an arming before.
    if (wake == Wake::Posted && !waitableArmed_) return false;
    // A WM_TIMER of the arming before, generated while a late wake-up took the waitable
    // timer's tick (re-arming need not take it back), or the wait thread's post of a tick that
    // WM_TIMER took meanwhile: no tick of the one armed now.
    if (wake != Wake::Waited && waitable_ && now + kStaleTimerSlack < due_) return false;
    // SetTimer's tick, after a late wake-up: the waitable timer may have come due unseen
    // meanwhile. Cancelling leaves it signalled, and neither that nor arming it again takes the
    // signal back: taken here, or its tick would come again at once.
    if (wake == Wake::SetTimer && waitable_) {
        CancelWaitableTimer(waitable_.get());
        WaitForSingleObject(waitable_.get(), 0);
        running_ = false;
    }
    if (wake != Wake::SetTimer && waitableArmed_) {
        lateWakes_[nextLateWake_] = std::max(now - aimed_, MonotonicClock::duration{});
        nextLateWake_ = (nextLateWake_ + 1) % lateWakes_.size();
    }
    waitableArmed_ = false;
    loopTookTick_ = wake == Wake::Waited;
    if (meanwhile) {
        const auto started = MonotonicClock::now();
        meanwhile();
        meanwhileTook_ = std::min<MonotonicClock::duration>(MonotonicClock::now() - started,
                                                            kMostLead);
    }
    // Taken within the slack: the rest is waited out, as the tick is aimed only kTickMargin past
    // its tenth, and read sooner it would show the second before.
    if (now < due_ && due_ - now <= kStaleTimerSlack) {
        while (MonotonicClock::now() < due_) Sleep(0);
    }
    return true;
}

void TickTimer::stop() {
    stopped_ = true;
    KillTimer(window_, static_cast<UINT_PTR>(id_));
    if (waitable_) CancelWaitableTimer(waitable_.get());
    running_ = false;
    waitableArmed_ = false;
    backstopArmed_ = false;
}

}  // namespace platform::win32
