#pragma once

// GoogleTest's Notification, which its own header builds on std::mutex: the win32 thread model
// of GCC 12 has none. Here a manual-reset event of Windows; GoogleTest's own thread tests alone
// use it. Included before GoogleTest's headers, through the compiler's -include.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace testing::internal {

class Notification {
  public:
    Notification() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Notification() { CloseHandle(event_); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { SetEvent(event_); }
    void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

  private:
    HANDLE event_;
};

}  // namespace testing::internal
