#pragma once

// The layer on the Windows API: window objects, their lifetime, errors and the end of the run.

#include <windows.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/layer.h"
#include "platform/win32/com.h"
#include "platform/win32/window.h"

namespace platform::win32 {

class Win32Form final : public Form {
  public:
    Win32Form(Win32Backend& backend, const WindowDef& definition)
        : Form(definition), backend_(backend) {}
    ~Win32Form() override;

    Win32Window* window() const { return window_; }
    void windowDestroyed() { window_ = nullptr; }

  protected:
    Status open() override;

  private:
    Win32Backend& backend_;
    Win32Window* window_ = nullptr;  // null until built, and again once its window is destroyed
};

class Win32Backend final : public Backend {
  public:
    explicit Win32Backend(HINSTANCE instance);
    ~Win32Backend() override;  // destroys the windows still open
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    std::unique_ptr<Form> createForm(const WindowDef& definition) override;
    void endRun(int exitStatus) override;
    void stopTimers() override;
    void showError(std::string_view title, const std::string& message) override;

    HINSTANCE instance() const { return instance_; }
    // COM on the window thread, entered by what first needs it and left with the backend.
    ComApartment& com() { return com_; }
    std::size_t openWindows() const;

    // Waits up to timeoutMs for a message or a due timer and handles what came, as the event
    // loop does; false once WM_QUIT came, with its exit status.
    bool processEvents(DWORD timeoutMs, int& exitStatus);
    // The event loop, to WM_QUIT; its exit status.
    int runMessageLoop();

    // Window lifetime: a built window is kept here until its procedure has finished with it.
    void adopt(std::unique_ptr<Win32Window> window);
    void windowDestroyed(const Win32Window& window);
    void release(const Win32Window& window);

  private:
    ComApartment com_;  // first made, last ended: after every window that used COM
    HINSTANCE instance_;
    ATOM windowClass_;
    std::vector<std::unique_ptr<Win32Window>> windows_;
    bool ended_ = false;  // no quit of our own when the last window goes
    // endRun's exit status: a modal loop that ends on the WM_QUIT posted with it may take it.
    std::optional<int> endStatus_;
};

}  // namespace platform::win32
