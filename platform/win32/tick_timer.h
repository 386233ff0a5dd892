#pragma once

// A timer control's ticks: when they fall, and the system timers that wake the window for them.

#include <windows.h>

#include <array>
#include <chrono>
#include <functional>

#include "platform/definition.h"
#include "platform/tick_schedule.h"
#include "platform/win32/handles.h"
#include "platform/win32/monotonic.h"

namespace platform::win32 {

// The system calls behind the ticks. The backend's tests replace them, to refuse a timer or the
// wait thread as an older or short Windows does, or to deliver SetTimer's WM_TIMER themselves;
// nothing outside this process can.
struct TimerCalls {
    decltype(&CreateWaitableTimerExW) createWaitableTimerEx = CreateWaitableTimerExW;
    decltype(&SetTimer) setTimer = SetTimer;
    decltype(&SetWaitableTimer) setWaitableTimer = SetWaitableTimer;
    decltype(&RegisterWaitForSingleObject) registerWait = RegisterWaitForSingleObject;
};
TimerCalls& timerCalls();

// What woke the window for a tick.
enum class Wake {
    Waited = 0,  // the message loop's own wait on the waitable timer
    Posted,      // the waitable timer, through the system's wait thread, in a modal loop
    SetTimer,    // WM_TIMER
};

// Sent to a window by the message loop when the waitable timer of its timer control (wParam:
// the control's id) is due, so that the tick runs inside the window procedure as WM_TIMER does;
// posted by the system's wait thread too (lParam: the Wake).
inline constexpr UINT kTimerDueMessage = WM_APP + 1;

class TickTimer {
  public:
    // For the window's timer of that id: a waitable timer, of high resolution where the system
    // has one (Windows 10 1803 and later), and SetTimer beside it wherever the message loop may
    // not be the one waiting; without any, SetTimer alone. The message loop waits on the
    // waitable timer itself: one wake of the process a tick, and no call to arm SetTimer.
    TickTimer(const ControlDef& definition, HWND window, int id);
    ~TickTimer();
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    const ControlDef& definition() const { return definition_; }
    int id() const { return id_; }
    // Arms the first tick, from the window's creation; false with the last error set.
    bool start();
    // Whether a wake-up is the armed tick's. A true answer takes the tick: nothing is armed
    // until armNext. A wake-up a little before the tick's time waits the rest out, after
    // `meanwhile` has run (only for a tick taken).
    bool take(Wake wake, const std::function<void()>& meanwhile = nullptr);
    // Whether the tick armed last falls on a whole second of the wall clock.
    bool beginsSecond() const { return schedule_.beginsSecond(); }
    // Arms the tick after the one taken; false with the last error set. Nothing once stopped.
    bool armNext();
    // The message loop left its wait for other than this tick: a modal loop it is not told of
    // may run from now on, so SetTimer is armed beside the waitable timer's tick.
    void loopLeftWait();
    // For good: neither timer comes again.
    void stop();
    // A system modal loop (a menu held open, a frame being dragged) runs from now on, or has
    // ended: it waits on no timer of ours, so meanwhile the system's wait thread waits on the
    // waitable timer and posts its tick. Without that thread, SetTimer ticks there.
    void modalLoopEntered();
    void modalLoopLeft();
    // The waitable timer, while it is armed for a tick; else nullptr.
    HANDLE armedWaitable() const { return waitableArmed_ ? waitable_.get() : nullptr; }

  private:
    bool arm(std::chrono::nanoseconds wait, bool backstop);
    // How much sooner than its time to aim the waitable timer for a tick that begins a second.
    MonotonicClock::duration lead() const;
    bool armBackstop();
    void unregisterWait();
    static void CALLBACK signalled(void* timer, BOOLEAN timedOut);

    const ControlDef& definition_;
    HWND window_;
    int id_;
    TickSchedule schedule_;
    KernelHandle waitable_;
    // The system's wait on the waitable timer, which posts its tick to the window, while a
    // modal loop runs: beside the message loop's own wait it would take every tick's signal
    // first and wake a second thread for it.
    HANDLE registeredWait_ = nullptr;
    int modalLoops_ = 0;
    bool waitableArmed_ = false;
    // SetTimer is armed beside the waitable timer; and whether the message loop's own wait took
    // the last tick, so that none of it is needed for the next.
    bool backstopArmed_ = false;
    bool loopTookTick_ = false;
    // The waitable timer runs, by whole intervals from aimed_.
    bool running_ = false;
    bool stopped_ = false;
    // When the tick armed last is due, on the monotonic clock, and when the waitable timer is
    // (sooner, by the lead, for a tick that begins a second).
    MonotonicClock::time_point due_;
    MonotonicClock::time_point aimed_;
    // How late the waitable timer's last wake-ups came past its due time.
    std::array<MonotonicClock::duration, 10> lateWakes_{};
    std::size_t nextLateWake_ = 0;
    // How long what ran while a tick was waited out took, the last time: the lead makes room
    // for it.
    MonotonicClock::duration meanwhileTook_{};
};

}  // namespace platform::win32
