// clock.exe on each of its timer paths, and on the wall clock of Windows 7: started with what an
// older Windows lacks refused inside it, it ticks on its held clock and ends itself at its mark.
#include <cstdio>
#include <string>
#include <vector>

#include "cases.h"
#include "held_clock.h"
#include "refusal.h"

namespace probe {

namespace {

// What the refusing start was given, and how often clock.exe was refused while it ran.
struct Refusing {
    Refusal refusal;
    unsigned timers;       // waitable timers asked for and refused
    unsigned given;        // and let through
    unsigned preciseTime;  // lookups of GetSystemTimePreciseAsFileTime refused
};

// With that done to its window once it runs, as a user's action would.
void refusingSelfEnd(const Setup& setup, Checks& checks, const Refusing& refusing,
                     const std::function<void(HWND form1)>& action = nullptr) {
    RefusingStart starter(refusing.refusal);
    selfEnd(
        setup, checks,
        [&starter](const std::wstring& exe, const std::wstring& folder, Clock& clock,
                   std::string& why) { return starter(exe, folder, clock, why); },
        [&](const Clock& clock) {
            const Refused refused = starter.refused(clock);
            checks.equal("the refusals' counts read inside clock.exe", true, refused.read);
            checks.equal("waitable timers refused to clock.exe", refusing.timers, refused.timers);
            checks.equal("waitable timers made for clock.exe", refusing.given, refused.timersGiven);
            checks.equal("lookups of GetSystemTimePreciseAsFileTime refused to clock.exe",
                         refusing.preciseTime, refused.preciseTime);
            const std::vector<HWND> form1 = topWindows(clock.info.dwProcessId, L"Form1");
            if (action && !form1.empty()) action(form1.front());
        });
}

// Windows 7, 8 and 10 before 1803: the high-resolution flag refused, the plain timer given.
void plainTimerCase(const Setup& setup, Checks& checks) {
    refusingSelfEnd(setup, checks, {{.highResolutionTimer = true}, 1, 1, 0});
}
// No waitable timer at all: SetTimer alone.
void setTimerCase(const Setup& setup, Checks& checks) {
    refusingSelfEnd(setup, checks, {{.waitableTimer = true}, 2, 0, 0});
}
// Windows 7: no precise wall clock either, only the one that moves at each timer interrupt.
void windows7Case(const Setup& setup, Checks& checks) {
    refusingSelfEnd(setup, checks, {{.highResolutionTimer = true, .preciseTime = true}, 1, 1, 1});
}

// The system's modal loops, entered as the menu bar's key and the window menu's Move enter them,
// with SetTimer arming nothing: every tick in them is the waitable timer's, and the clock ends
// itself at its mark from inside the loop.
void menuLoopCase(const Setup& setup, Checks& checks) {
    refusingSelfEnd(setup, checks, {{.setTimerTicks = false}, 0, 0, 0},
                    [](HWND form1) { PostMessageW(form1, WM_SYSCOMMAND, SC_KEYMENU, 0); });
}
void moveLoopCase(const Setup& setup, Checks& checks) {
    refusingSelfEnd(setup, checks, {{.setTimerTicks = false}, 0, 0, 0},
                    [](HWND form1) { PostMessageW(form1, WM_SYSCOMMAND, SC_MOVE, 0); });
}

// No wait thread to be had: the message loop takes the waitable timer's signal itself, once a
// tick, and the menu loop, which waits on no timer of ours, ticks by SetTimer and ends itself at
// its mark there. Ticks are counted by SetTimer's calls (one at the start, one a tick) over a
// span of the real clock seen from here: never more than one a tenth, or a signal was taken
// twice.
void noWaitThreadCase(const Setup& setup, Checks& checks) {
    RefusingStart starter({.waitThread = true});
    selfEnd(
        setup, checks,
        [&starter](const std::wstring& exe, const std::wstring& folder, Clock& clock,
                   std::string& why) { return starter(exe, folder, clock, why); },
        [&](const Clock& clock) {
            FILETIME created{};
            FILETIME unused{};
            GetProcessTimes(clock.info.hProcess, &created, &unused, &unused, &unused);
            const std::vector<HWND> form1 = topWindows(clock.info.dwProcessId, L"Form1");
            if (!form1.empty()) PostMessageW(form1.front(), WM_SYSCOMMAND, SC_KEYMENU, 0);
            // No verdict: only enough ticks for one taken twice to show in the count.
            Sleep(3000);
            const Refused refused = starter.refused(clock);
            const ULONGLONG since =
                realNow() -
                ((static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime);
            // One tick a tenth at most: no more ticks than the tenths begun in that span.
            constexpr ULONGLONG kTenth = kSecond / 10;
            const ULONGLONG tenths = (since + kTenth - 1) / kTenth;
            const unsigned ticks = refused.timersSet > 0 ? refused.timersSet - 1 : 0;
            std::printf("     %u ticks in the first %llu tenths\n", ticks, tenths);
            checks.equal("the refusals' counts read inside clock.exe", true, refused.read);
            checks.equal("waits on a waitable timer refused to clock.exe, one for the menu loop",
                         1U, refused.waitThreads);
            checks.expect(
                "ticks (SetTimer's calls but the first) no more than the tenths since "
                "clock.exe started",
                refused.timersSet >= 1 && refused.timersSet - 1 <= tenths,
                "at most " + std::to_string(tenths), std::to_string(refused.timersSet - 1));
        });
}

}  // namespace

void addTimerCases(std::map<std::wstring, Case>& cases) {
    cases.emplace(L"plaintimer", plainTimerCase);
    cases.emplace(L"settimer", setTimerCase);
    cases.emplace(L"windows7", windows7Case);
    cases.emplace(L"menuloop", menuLoopCase);
    cases.emplace(L"moveloop", moveLoopCase);
    cases.emplace(L"nowaitthread", noWaitThreadCase);
}

}  // namespace probe
