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
    // GetDynamicTimeZoneInformation answered as Windows answers it where Wine cannot: the real
    // answer, and in its place the one given by answerZone once one is.
    bool zoneAnswer = false;
};

// How often each stub refused, read from clock.exe while it runs.
struct Refused {
    bool read = false;
    unsigned timers = 0;
    unsigned preciseTime = 0;
    unsigned timersGiven = 0;  // waitable timers asked for and let through
};

class RefusingStart {
  public:
    explicit RefusingStart(Refusal refusal) : refusal_(refusal) {}
    // Starts the exe with that working folder, its refusals in place; false with the reason.
    bool operator()(const std::wstring& exe, const std::wstring& folder, Clock& clock,
                    std::string& why);
    Refused refused(const Clock& clock) const;
    // From clock.exe's next call of GetDynamicTimeZoneInformation on (before it starts: from its
    // first), that answer and that zone id, or with none the real answer again; false if it
    // could not be given.
    bool answerZone(const Clock& clock, const DYNAMIC_TIME_ZONE_INFORMATION* zone, DWORD id);

  private:
    Refusal refusal_;
    void* counters_ = nullptr;    // in clock.exe
    void* zoneAnswer_ = nullptr;  // in clock.exe: whether one is given, its id, the answer
    // Given before the start.
    bool answerAtStart_ = false;
    DWORD idAtStart_ = 0;
    DYNAMIC_TIME_ZONE_INFORMATION zoneAtStart_{};
    bool writeAnswer(HANDLE process, const DYNAMIC_TIME_ZONE_INFORMATION* zone, DWORD id) const;
};

}  // namespace probe
