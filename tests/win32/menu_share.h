#pragma once

// What menu_reader.dll, loaded into clock.exe, hands the probe: the menu bar of one window.

#include <windows.h>

#include <cstdint>
#include <string>

namespace menushare {

struct Item {
    UINT id;
    BOOL hasSubMenu;
    wchar_t caption[64];
};

struct Shared {
    std::uint64_t window;  // set by the probe
    LONG count;            // -1: the window has no menu
    Item items[8];
    BOOL bigIcon;
    BOOL smallIcon;
    UINT dpi;  // GetDpiForWindow, or the system DPI where that is missing
};

inline std::wstring mappingName(DWORD process) {
    return L"Local\\ClockProbeMenu-" + std::to_wstring(process);
}
inline std::wstring doneName(DWORD process) {
    return L"Local\\ClockProbeMenuDone-" + std::to_wstring(process);
}

}  // namespace menushare
