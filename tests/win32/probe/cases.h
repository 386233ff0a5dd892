#pragma once

// The cases: each starts clock.exe and checks one thing it does, as a user meets it.
#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "checks.h"
#include "held_clock.h"
#include "process.h"

namespace probe {

struct Setup {
    std::wstring exe;         // clock.exe
    std::wstring readerDll;   // menu_reader.dll, full path
    std::wstring pictureDir;  // where about.jpg and about@2x.jpg are
    std::wstring heldFile;  // FAKETIME_TIMESTAMP_FILE: the held clock's file, in the clock's folder
};

using Case = void (*)(const Setup&, Checks&);
// By the names the command line gives them.
const std::map<std::wstring, Case>& cases();

// Cases of their own files.
void readerCase(const Setup& setup, Checks& checks);
void separatorCase(const Setup& setup, Checks& checks);

// How a case starts clock.exe in a folder; false with the reason.
using Starter = std::function<bool(const std::wstring& exe, const std::wstring& folder,
                                   Clock& clock, std::string& why)>;
// As a user starts it.
bool userStart(const std::wstring& exe, const std::wstring& folder, Clock& clock, std::string& why);
// Starts the clock that way with its clock held at second SS of a minute, waits for its window
// and for its first tick, which must show the held moment, and then lets its clock run. Returns
// its window, or null if it did not come.
HWND start(const std::wstring& exe, int second, Clock& clock, HeldClock& held, Checks& checks,
           const Starter& starter = userStart);
// Chooses About in the clock window and waits for the About window.
HWND openAbout(const Clock& clock, HWND form1, Checks& checks);
// Chooses Exit in the clock window's menu.
void exitThroughMenu(const Clock& clock, HWND form1, Checks& checks);
// The self-ending case: started that way at second 07 of its held clock, then released (and
// looked at while it runs), it ends itself at second 15, in that second.
void selfEnd(const Setup& setup, Checks& checks, const Starter& starter,
             const std::function<void(const Clock&)>& whileRunning);
// The cases of clock.exe's timers and wall clock, with what an older Windows lacks refused.
void addTimerCases(std::map<std::wstring, Case>& cases);
// The case of clock.exe's DLL loading where Windows cannot limit the search to System32.
void addDllCases(std::map<std::wstring, Case>& cases);
// The cases of Windows' zone: zones users live in, its daylight saving off, a change mid-run.
void addZoneCases(std::map<std::wstring, Case>& cases);

}  // namespace probe
