#pragma once

// One Windows test session, shared by the backend's own tests and the contract's driver: a real
// Win32Backend on this thread and a way to run the messages it left.

#include <windows.h>

#include <memory>
#include <optional>

#include "platform/win32/backend.h"

namespace win32test {

// Runs the messages waiting, and those they post; the exit status if WM_QUIT came.
std::optional<int> pump();

class Session {
  public:
    Session();
    // The backend goes, with the windows still open, then what it left queued.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    platform::win32::Win32Backend& backend() { return *backend_; }
    // The on-screen window of a form the backend made; nullptr before it was built, and from
    // the moment it starts to close.
    static platform::win32::Win32Window* window(platform::Form& form);

  private:
    std::unique_ptr<platform::win32::Win32Backend> backend_;
};

}  // namespace win32test
