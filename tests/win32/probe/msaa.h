#pragma once

// What MSAA reports for a control, read from this process as a screen reader reads it.
#include <windows.h>

#include <string>

namespace probe {

struct Accessible {
    bool found = false;
    std::wstring name;
    std::wstring description;
    long role = 0;
    long state = 0;
};

// Needs COM on this thread.
Accessible accessibleOf(HWND control);

}  // namespace probe
