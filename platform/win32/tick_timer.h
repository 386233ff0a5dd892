#pragma once

// A timer control's ticks: when they fall, and the system timers that wake the window for them.

#include <windows.h>

#include <chrono>

#include "platform/definition.h"
#include "platform/tick_schedule.h"
#include "platform/win32/handles.h"
#include "platform/win32/monotonic.h"

namespace platform::win32 {

// The system calls behind the ticks. The backend's tests replace them, to refuse a timer as an
// older Windows does or to deliver SetTimer's WM_TIMER themselves; nothing outside this process
// can.
struct TimerCalls {
    decltype(&CreateWaitableTimerExW) createWaitableTimerEx = CreateWaitableTimerExW;
    decltype(&SetTimer) setTimer = SetTimer;
};
TimerCalls& timerCalls();

// What woke the window for a tick.
enum class Wake {
    Waited = 0,  // the message loop's own wait on the waitable timer
    Posted,      // the waitable timer, through the system's wait thread, in any message loop
    SetTimer,    // WM_TIMER
};

// Sent to a window by the message loop when the waitable timer of its timer control (wParam:
// the control's id) is due, so that the tick runs inside the window procedure as WM_TIMER does;
// posted by the system's wait thread too (lParam: the Wake).
inline constexpr UINT kTimerDueMessage = WM_APP + 1;

class TickTimer {
  public:
    // For the window's timer of that id: a waitable timer, of high resolution where the system
    // has one (Windows 10 1803 and later), beside SetTimer; without any, SetTimer alone.
    TickTimer(const ControlDef& definition, HWND window, int id);
    ~TickTimer();
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    const ControlDef& definition() const { return definition_; }
    int id() const { return id_; }
    // Arms the first tick, from the window's creation; false with the last error set.
    bool start();
    // Whether a wake-up is the armed tick's. A true answer takes the tick: nothing is armed
    // until armNext.
    bool take(Wake wake);
    // Arms the tick after the one taken; false with the last error set. Nothing once stopped.
    bool armNext();
    // For good: neither timer comes again.
    void stop();
    // The waitable timer, while it is armed for a tick; else nullptr.
    HANDLE armedWaitable() const { return waitableArmed_ ? waitable_.get() : nullptr; }

  private:
    bool arm(std::chrono::nanoseconds wait);
    static void CALLBACK signalled(void* timer, BOOLEAN timedOut);

    const ControlDef& definition_;
    HWND window_;
    int id_;
    TickSchedule schedule_;
    KernelHandle waitable_;
    // The system's wait on the waitable timer, which posts its tick to the window.
    HANDLE registeredWait_ = nullptr;
    bool waitableArmed_ = false;
    bool stopped_ = false;
    // When the tick armed last is due, on the monotonic clock.
    MonotonicClock::time_point due_;
};

}  // namespace platform::win32
