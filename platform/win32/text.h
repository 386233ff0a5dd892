#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform::win32 {

// UTF-8 inside the layer, UTF-16 at the Windows API. Invalid input becomes U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The text a window or control shows; empty if it has none or is gone.
std::wstring windowText(HWND hwnd);

// The status for the calling thread's last error; a generic failure if there is none.
Status lastErrorStatus();

inline Status statusOf(HRESULT result) {
    return Status{static_cast<std::uint32_t>(result)};
}

}  // namespace platform::win32
