#pragma once

// clock.exe started with the system functions an older Windows lacks refused inside it: the
// probe starts it as its debugger, and at the loader's breakpoint (its imports bound, none of
// its code run) points its import slots at small stubs of ours, then lets it go. The shipped
// clock.exe has no switch of its own for any of this.
#include <windows.h>

#include <string>

#include "process.h"

namespace probe {

struct Refusal {
    // CreateWaitableTimerExW with CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, as before Windows 10
    // 1803; or any waitable timer at all.
    bool highResolutionTimer = false;
    bool waitableTimer = false;
    // GetProcAddress of GetSystemTimePreciseAsFileTime, as on Windows 7.
    bool preciseTime = false;
    // false: SetTimer is answered but arms nothing, so that no tick is WM_TIMER's.
    bool setTimerTicks = true;
    // RegisterWaitForSingleObject refused, as where the system has no wait thread to give; and
    // SetTimer counted on its way, which clock.exe calls once a tick.
    bool waitThread = false;
};

// How often each stub refused, read from clock.exe while it runs.
struct Refused {
    bool read = false;
    unsigned timers = 0;
    unsigned preciseTime = 0;
    unsigned timersGiven = 0;  // waitable timers asked for and let through
    unsigned waitThreads = 0;  // waits on a waitable timer refused
    unsigned timersSet = 0;    // SetTimer calls, with waitThread
};

class RefusingStart {
  public:
    explicit RefusingStart(Refusal refusal) : refusal_(refusal) {}
    // Starts the exe with that working folder, its refusals in place; false with the reason.
    bool operator()(const std::wstring& exe, const std::wstring& folder, Clock& clock,
                    std::string& why);
    Refused refused(const Clock& clock) const;

  private:
    Refusal refusal_;
    void* counters_ = nullptr;  // in clock.exe
};

}  // namespace probe
