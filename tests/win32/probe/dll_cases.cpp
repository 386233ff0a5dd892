// clock.exe where Windows cannot limit the DLL search to System32 (Windows 7 without
// KB2533623): it loads its DLLs by their full System32 path, so that the stand-ins that probe.sh
// plants beside it stay unloaded, and ticks on to its end at the mark.
#include <vector>

#include "cases.h"
#include "msaa.h"
#include "refusal.h"

namespace probe {

namespace {

void searchFallbackCase(const Setup& setup, Checks& checks) {
    RefusingStart starter({.dllSearchFlags = true});
    selfEnd(
        setup, checks,
        [&starter](const std::wstring& exe, const std::wstring& folder, Clock& clock,
                   std::string& why) { return starter(exe, folder, clock, why); },
        [&](const Clock& clock) {
            // About builds its picture's subclass (comctl32), and a screen reader's question
            // has the clock answer through oleacc: each loaded on the fallback.
            const std::vector<HWND> form1 = topWindows(clock.info.dwProcessId, L"Form1");
            const HWND form2 = form1.empty() ? nullptr : openAbout(clock, form1.front(), checks);
            checks.equal("the About window's accessible object", true,
                         form2 && accessibleOf(form2).found);
            const Refused refused = starter.refused(clock);
            checks.equal("the refusals' counts read inside clock.exe", true, refused.read);
            checks.equal("lookups of SetDefaultDllDirectories refused to clock.exe", 1U,
                         refused.dllDirectories);
            checks.expect("loads with LOAD_LIBRARY_SEARCH_SYSTEM32 refused to clock.exe",
                          refused.searchFlagLoads > 0, "some",
                          std::to_string(refused.searchFlagLoads));
        });
}

}  // namespace

void addDllCases(std::map<std::wstring, Case>& cases) {
    cases.emplace(L"searchfallback", searchFallbackCase);
}

}  // namespace probe
