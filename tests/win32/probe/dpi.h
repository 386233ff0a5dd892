#pragma once

// The DPI: this probe's own, and the one set in the registry for the processes started while a
// SystemDpi lives.
#include <windows.h>

namespace probe {

// The DPI this probe was started with, which clock.exe started from the same prefix has too.
UINT ownDpi();
// Sizes as clock.exe sees them: this probe must not be scaled by the system either.
void becomeDpiAware();

// The DPI of the processes started while it lives, as Wine reads it from the registry when a
// process starts. Every process of the prefix sees it: the test must run alone.
class SystemDpi {
  public:
    explicit SystemDpi(DWORD dpi);
    ~SystemDpi();
    SystemDpi(const SystemDpi&) = delete;
    SystemDpi& operator=(const SystemDpi&) = delete;

  private:
    void set(DWORD dpi);
    HKEY key_ = nullptr;
    DWORD previous_ = 0;
    bool hadValue_ = false;
};

}  // namespace probe
