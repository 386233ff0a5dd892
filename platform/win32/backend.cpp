#include "platform/win32/backend.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/win32/text.h"
#include "timetext/zone_win32.h"

namespace platform::win32 {

namespace {

// The system's own timer (WM_SYSTIMER), as an edit's caret blinks by: it runs no code of ours
// and no loop, and twice a second it would arm SetTimer for nothing.
constexpr UINT kSystemTimerMessage = 0x0118;

}  // namespace

Win32Form::~Win32Form() {
    if (window_) window_->detachForm();
}

Status Win32Form::open() {
    bool built = false;
    if (!window_) {
        auto window = std::make_unique<Win32Window>(backend_, definition(), this);
        if (const Status status = window->create(); status.failed()) return status;
        window_ = window.get();
        backend_.adopt(std::move(window));
        built = true;
    }
    const HWND hwnd = window_->hwnd();
    int how = SW_SHOW;  // an open window keeps its size, maximised or not
    if (IsIconic(hwnd)) {
        how = SW_RESTORE;
    } else if (built || !IsWindowVisible(hwnd)) {
        how = SW_SHOWNORMAL;
    }
    ShowWindow(hwnd, how);
    // Refused while another program holds the foreground; the window is shown all the same.
    SetForegroundWindow(hwnd);
    return kOk;
}

Win32Backend::Win32Backend(HINSTANCE instance)
    : instance_(instance), windowClass_(Win32Window::registerClass(instance)) {}

Win32Backend::~Win32Backend() {
    ended_ = true;
    std::vector<HWND> open;
    for (const auto& window : windows_) {
        window->beginClosing();
        if (window->hwnd()) open.push_back(window->hwnd());
    }
    for (const HWND hwnd : open) DestroyWindow(hwnd);
    windows_.clear();
    if (windowClass_) UnregisterClassW(Win32Window::className(), instance_);
}

std::unique_ptr<Form> Win32Backend::createForm(const WindowDef& definition) {
    return std::make_unique<Win32Form>(*this, definition);
}

void Win32Backend::stopTimers() {
    for (const auto& window : windows_) window->stopTimers();
}

void Win32Backend::showError(std::string_view title, const std::string& message) {
    // Task-modal: our windows take no input while it is up.
    MessageBoxW(nullptr, widen(message).c_str(), widen(title).c_str(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void Win32Backend::endRun(int exitStatus) {
    ended_ = true;
    // All at once, with no close logic; windows busy in a handler are let go when it returns.
    std::vector<HWND> open;
    for (const auto& window : windows_) {
        const bool closing = window->closing();
        window->beginClosing();
        if (window->hwnd() && !closing) open.push_back(window->hwnd());
    }
    for (const HWND hwnd : open) DestroyWindow(hwnd);
    endStatus_ = exitStatus;
    PostQuitMessage(exitStatus);
}

bool Win32Backend::processEvents(DWORD timeoutMs, int& exitStatus) {
    std::vector<ArmedTimer> timers;
    for (const auto& window : windows_) window->armedTimers(timers);
    // The zone's change events ahead of the timers: a wait returns for the first signalled,
    // so one for a timer tells that the zone has not changed, and the tick's readings need not
    // look for themselves.
    std::array<HANDLE, timetext::kZoneEvents> zone{};
    const std::size_t zoneCount = timers.empty() ? 0 : timetext::zoneEvents(zone.data());
    const std::size_t most = MAXIMUM_WAIT_OBJECTS - 1 - zoneCount;
    if (timers.size() > most) timers.resize(most);
    std::vector<HANDLE> handles(zone.begin(),
                                zone.begin() + static_cast<std::ptrdiff_t>(zoneCount));
    for (const ArmedTimer& timer : timers) handles.push_back(timer.timer);
    const auto count = static_cast<DWORD>(handles.size());
    const DWORD woke = MsgWaitForMultipleObjectsEx(count, handles.data(), timeoutMs, QS_ALLINPUT,
                                                   MWMO_INPUTAVAILABLE);
    if (woke == WAIT_FAILED) {
        exitStatus = kErrorExitStatus;
        return false;
    }
    const DWORD index = woke - WAIT_OBJECT_0;
    if (index < zoneCount) {
        timetext::zoneEventTaken(index);
        return true;
    }
    // The tick runs in the window procedure, as one from WM_TIMER does. The queue is not looked
    // at after it: the next wait returns at once for what came meanwhile, and a tick costs no
    // more of the system than its one wake.
    const bool ticked = index < count;
    if (ticked) {
        if (zoneCount > 0) timetext::zoneUnchangedNow();
        const ArmedTimer& due = timers[index - zoneCount];
        SendMessageW(due.window, kTimerDueMessage, static_cast<WPARAM>(due.id), 0);
    }
    // What is dispatched now, or what the caller does after a wait that timed out, may run a
    // modal loop that no window is told of.
    bool leftWait = false;
    const auto leaveWait = [&] {
        if (leftWait) return;
        leftWait = true;
        for (const auto& window : windows_) window->loopLeftWait();
    };
    if (woke == WAIT_TIMEOUT) leaveWait();
    MSG message{};
    while (!ticked && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            exitStatus = static_cast<int>(message.wParam);
            return false;
        }
        if (message.message != kSystemTimerMessage) leaveWait();
        // Tab and the arrow keys move between controls, as in a dialog.
        const HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        if (root && IsDialogMessageW(root, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Wine's loop of a window being moved ends on WM_QUIT and does not post it again.
    if (endStatus_) {
        exitStatus = *endStatus_;
        return false;
    }
    return true;
}

int Win32Backend::runMessageLoop() {
    int exitStatus = 0;
    while (processEvents(INFINITE, exitStatus)) {
    }
    return exitStatus;
}

std::size_t Win32Backend::openWindows() const {
    std::size_t open = 0;
    for (const auto& window : windows_) open += window->closing() ? 0 : 1;
    return open;
}

void Win32Backend::adopt(std::unique_ptr<Win32Window> window) {
    windows_.push_back(std::move(window));
}

void Win32Backend::windowDestroyed(const Win32Window& window) {
    const bool ours = std::any_of(windows_.begin(), windows_.end(),
                                  [&](const auto& held) { return held.get() == &window; });
    // The user closed the last window: the program ends normally.
    if (ours && !ended_ && openWindows() == 0) PostQuitMessage(0);
}

void Win32Backend::release(const Win32Window& window) {
    std::erase_if(windows_, [&](const auto& held) { return held.get() == &window; });
}

}  // namespace platform::win32
