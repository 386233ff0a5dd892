#pragma once

// Dots per inch and what depends on them. The per-DPI functions of newer Windows are looked up
// at run time, so that the program still runs where they are missing.

#include <windows.h>

namespace platform::win32 {

UINT systemDpi();
UINT windowDpi(HWND window);

// The outer rectangle of a window whose client area is the given one.
bool adjustWindowRect(RECT& rect, DWORD style, bool hasMenu, DWORD exStyle, UINT dpi);
int systemMetric(int index, UINT dpi);

// The font of message boxes, the usual face of dialog text, sized for the DPI.
bool messageFont(LOGFONTW& font, UINT dpi);

}  // namespace platform::win32
