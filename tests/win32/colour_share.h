#pragma once

// What the probe hands colour_setter.dll, loaded into clock.exe: system colours to set there.
#include <windows.h>

#include <string>

namespace colourshare {

struct Shared {
    LONG count;  // at most 8
    INT indices[8];
    COLORREF values[8];
    BOOL set;  // SetSysColors's answer
};

inline std::wstring mappingName(DWORD process) {
    return L"Local\\ClockProbeColours-" + std::to_wstring(process);
}
inline std::wstring doneName(DWORD process) {
    return L"Local\\ClockProbeColoursDone-" + std::to_wstring(process);
}

}  // namespace colourshare
