// clock.exe on each of its timer paths, and on the wall clock of Windows 7: started with what an
// older Windows lacks refused inside it, it ticks on its held clock and ends itself at its mark.
#include "cases.h"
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

void refusingSelfEnd(const Setup& setup, Checks& checks, const Refusing& refusing) {
    RefusingStart starter(refusing.refusal);
    selfEnd(
        setup, checks,
        [&starter](const std::wstring& exe, const std::wstring& folder, Clock& clock,
                   std::string& why) { return starter(exe, folder, clock, why); },
        [&](const Clock& clock) {
            const Refused refused = starter.refused(clock);
            checks.equal("the refusals' counts read inside clock.exe", true, refused.read);
            checks.equal("waitable timers refused to clock.exe", refusing.timers, refused.timers);
            checks.equal("waitable timers made for clock.exe", refusing.given,
                         refused.timersGiven);
            checks.equal("lookups of GetSystemTimePreciseAsFileTime refused to clock.exe",
                         refusing.preciseTime, refused.preciseTime);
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

}  // namespace

void addTimerCases(std::map<std::wstring, Case>& cases) {
    cases.emplace(L"plaintimer", plainTimerCase);
    cases.emplace(L"settimer", setTimerCase);
    cases.emplace(L"windows7", windows7Case);
}

}  // namespace probe
