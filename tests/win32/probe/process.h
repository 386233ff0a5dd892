#pragma once

// clock.exe as another process sees it: started, its windows and controls found, messages
// posted to them, and its end.
#include <windows.h>

#include <string>
#include <vector>

#include "checks.h"

namespace probe {

struct Clock {
    PROCESS_INFORMATION info{};
    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    ~Clock() { stop(); }
    bool running() const { return WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT; }
    void stop();
    // The exit status, or -1 if it is still running after the wait.
    long exitStatus(DWORD waitMs) const;
    // When it ended, in 100 ns units since 1601 (UTC) of the real clock, as Wine's server saw it.
    ULONGLONG exitTime() const;
};

// Starts the exe with that working folder; false if it did not start.
bool startProcess(const std::wstring& exe, const std::wstring& folder, Clock& clock);

std::wstring textOf(HWND hwnd, UINT timeoutMs = 2000);
// The process's shown top-level windows of that caption (any, if empty).
std::vector<HWND> topWindows(DWORD process, const std::wstring& caption);
// Child controls of one window class, top to bottom.
std::vector<HWND> controls(HWND parent, const std::wstring& windowClass);
// The clock's shown window of that caption, waited for until the clock ends or the time is up,
// which only a broken start reaches.
HWND waitForWindow(const Clock& clock, const std::wstring& caption, Checks& checks);

// Chooses a menu command, as the menu does: it posts it.
void command(HWND window, UINT id);
void closeThroughFrame(HWND window);
void click(HWND control);

// Has the process a module of this file name (no folder) loaded?
bool hasModule(DWORD process, const std::wstring& name);

}  // namespace probe
