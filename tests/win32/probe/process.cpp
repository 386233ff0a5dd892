/*
 * Starts clock.exe and drives it from outside, through its process handle and window messages.
 * startProcess fills the Clock, whose handles serve the other calls until stop() closes them.
 * Window searches share windowsWhere, and waitForWindow repeats one until the window shows, the
 * clock ends or a minute passes. Commands, closing and clicks are only posted, so they return
 * before the clock has acted and a caller has to wait for the effect.
 */
#include "process.h"

#include <tlhelp32.h>

#include <algorithm>
#include <functional>

namespace probe {

// May be called again, as the cleared info makes the next call return at once. Termination only
// begins with the call, hence the wait before the handles are closed.
void Clock::stop() {
    if (!info.hProcess) return;
    TerminateProcess(info.hProcess, 99);
    WaitForSingleObject(info.hProcess, 5000);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    info = {};
}

long Clock::exitStatus(DWORD waitMs) const {
    if (WaitForSingleObject(info.hProcess, waitMs) != WAIT_OBJECT_0) return -1;
    DWORD status = 0;
    GetExitCodeProcess(info.hProcess, &status);
    return static_cast<long>(status);
}

// Ask only once exitStatus has seen the end: before that the exit time is undefined.
ULONGLONG Clock::exitTime() const {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(info.hProcess, &created, &exited, &kernel, &user)) return 0;
    return ULARGE_INTEGER{{exited.dwLowDateTime, exited.dwHighDateTime}}.QuadPart;
}

bool startProcess(const std::wstring& exe, const std::wstring& folder, Clock& clock) {
    // CreateProcessW may write into the command line, so it needs a buffer of its own; the quotes
    // keep a path with spaces in one piece.
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    return CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &startup, &clock.info) != FALSE;
}

std::wstring textOf(HWND hwnd, UINT timeoutMs) {
    wchar_t buffer[512] = {};
    DWORD_PTR copied = 0;
    // The timeout keeps a hung clock from hanging the probe. Windows carries the text of
    // WM_GETTEXT across processes, so a local buffer will do.
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer),
                             SMTO_ABORTIFHUNG, timeoutMs, &copied)) {
        return L"<no answer>";
    }
    return std::wstring(buffer, std::min<DWORD_PTR>(copied, 511));
}

namespace {

std::wstring classOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

}  // namespace

namespace {

// The top-level windows (no parent) or the parent's descendants that keep takes.
std::vector<HWND> windowsWhere(HWND parent, const std::function<bool(HWND)>& keep) {
    struct Search {
        const std::function<bool(HWND)>* keep;
        std::vector<HWND> found;
    } search{&keep, {}};
    // A callback takes no captures, so the filter and the results travel through the LPARAM.
    // Returning TRUE keeps the enumeration going.
    const WNDENUMPROC each = [](HWND hwnd, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        if ((*s.keep)(hwnd)) s.found.push_back(hwnd);
        return TRUE;
    };
    if (parent) {
        EnumChildWindows(parent, each, reinterpret_cast<LPARAM>(&search));
    } else {
        EnumWindows(each, reinterpret_cast<LPARAM>(&search));
    }
    return search.found;
}

}  // namespace

std::vector<HWND> topWindows(DWORD process, const std::wstring& caption) {
    return windowsWhere(nullptr, [&](HWND hwnd) {
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        // The caption comes last because asking for it sends a message, which may wait two
        // seconds; other processes' windows are never asked.
        return owner == process && IsWindowVisible(hwnd) &&
               (caption.empty() || textOf(hwnd) == caption);
    });
}

std::vector<HWND> controls(HWND parent, const std::wstring& windowClass) {
    std::vector<HWND> found = windowsWhere(parent, [&](HWND hwnd) {
        // EnumChildWindows goes down to grandchildren as well; the parent test keeps direct
        // children only.
        return GetParent(hwnd) == parent &&
               lstrcmpiW(classOf(hwnd).c_str(), windowClass.c_str()) == 0;
    });
    const auto top = [](HWND hwnd) {
        RECT box{};
        GetWindowRect(hwnd, &box);
        return box.top;
    };
    std::sort(found.begin(), found.end(), [&](HWND a, HWND b) { return top(a) < top(b); });
    return found;
}

HWND waitForWindow(const Clock& clock, const std::wstring& caption, Checks& checks) {
    HWND found = nullptr;
    waitFor(
        [&] {
            const auto windows = topWindows(clock.info.dwProcessId, caption);
            found = windows.empty() ? nullptr : windows.front();
            // An ended clock stops the wait too, so a crash at the start does not cost the full
            // minute.
            return found != nullptr || !clock.running();
        },
        60000);
    checks.expect("a window captioned " + quoted(caption), found != nullptr, "one on screen",
                  clock.running() ? "none" : "none, and clock.exe ended");
    return found;
}

void command(HWND window, UINT id) {
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void closeThroughFrame(HWND window) {
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void click(HWND control) {
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

bool hasModule(DWORD process, const std::wstring& name) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    MODULEENTRY32W module{};
    // Module32FirstW fails unless the size is set beforehand.
    module.dwSize = sizeof module;
    bool found = false;
    for (BOOL more = Module32FirstW(snapshot, &module); more && !found;
         more = Module32NextW(snapshot, &module)) {
        found = lstrcmpiW(module.szModule, name.c_str()) == 0;
    }
    CloseHandle(snapshot);
    return found;
}

}  // namespace probe
