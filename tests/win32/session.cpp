/*
 * Keeps a real backend for a test's lifetime and empties the calling thread's message queue
 * without waiting for more.
 */
#include "tests/win32/session.h"

namespace win32test {

std::optional<int> pump() {
    std::optional<int> quit;
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Draining goes on past a quit, so no later message stays queued.
            quit = static_cast<int>(message.wParam);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return quit;
}

Session::Session()
    : backend_(std::make_unique<platform::win32::Win32Backend>(GetModuleHandleW(nullptr))) {}

Session::~Session() {
    // Reset here, since members are destroyed only after this body, too late for the pump.
    backend_.reset();
    pump();  // and the quit message the end of the run left
}

platform::win32::Win32Window* Session::window(platform::Form& form) {
    platform::win32::Win32Window* window = static_cast<platform::win32::Win32Form&>(form).window();
    return window && !window->closing() && window->hwnd() ? window : nullptr;
}

}  // namespace win32test
