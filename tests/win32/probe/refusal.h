#pragma once

// clock.exe started with the system functions an older Windows lacks refused inside it: the
// probe starts it as its debugger, and once its imports are bound, before any of its code runs,
// points its import slots at small stubs of ours, then lets it go. That is the loader's
// breakpoint or one of ours at its first TLS callback, whichever comes first: Windows breaks
// before it runs the TLS callbacks, Wine after. The shipped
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
    // Windows 7 without KB2533623: GetProcAddress of SetDefaultDllDirectories answers null, and
    // LoadLibraryExW with a LOAD_LIBRARY_SEARCH_* flag fails with ERROR_INVALID_PARAMETER.
    bool dllSearchFlags = false;
    // GetDynamicTimeZoneInformation answered as Windows answers it where Wine cannot: the real
    // answer, and in its place the one given by answerZone once one is.
    bool zoneAnswer = false;
    // RegisterWaitForSingleObject refused, as where the system has no wait thread to give; and
    // SetTimer counted on its way, which clock.exe calls once a tick.
    bool waitThread = false;
};

// How often each stub refused, read from clock.exe while it runs.
struct Refused {
    bool read = false;
    unsigned timers = 0;
    unsigned preciseTime = 0;
    unsigned timersGiven = 0;      // waitable timers asked for and let through
    unsigned dllDirectories = 0;   // lookups of SetDefaultDllDirectories
    unsigned searchFlagLoads = 0;  // LoadLibraryExW with a LOAD_LIBRARY_SEARCH_* flag
    unsigned waitThreads = 0;      // waits on a waitable timer refused
    unsigned timersSet = 0;        // SetTimer calls, with waitThread
};

// An int3 at the first TLS callback of an image, the first of its code that runs.
class FirstCallbackBreak {
  public:
    // False if the image at base has none, or it could not be set.
    bool set(HANDLE process, ULONG_PTR base);
    bool hitBy(const DEBUG_EVENT& event) const;
    // The code as it was; the thread that hit the break, if any, back at the callback's start.
    void remove(HANDLE process, DWORD rewoundThread);

  private:
    ULONG_PTR address_ = 0;
    unsigned char original_ = 0;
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
    // The stubs in place; false with the reason.
    bool patch(HANDLE process, ULONG_PTR base, std::string& why);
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
