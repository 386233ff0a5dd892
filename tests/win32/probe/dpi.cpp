/*
 * Finds the probe's own DPI and makes it DPI aware, using newer user32 functions where the lookup
 * finds them and older calls otherwise. A SystemDpi overwrites the LogPixels registry value when
 * constructed and puts the earlier state back when destroyed.
 */
#include "dpi.h"

namespace probe {

namespace {

// Newer than the oldest Windows the programs build for: looked up.
template <class Function>
Function user32Function(const char* name) {
    // The step through void (*)() avoids compiler warnings about casting between unlike function
    // types.
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

UINT ownDpi() {
    if (const auto getDpi = user32Function<UINT(WINAPI*)()>("GetDpiForSystem")) return getDpi();
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

void becomeDpiAware() {
    const auto setContext = user32Function<BOOL(WINAPI*)(HANDLE)>("SetProcessDpiAwarenessContext");
    // -4: DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2.
    if (!setContext || !setContext(reinterpret_cast<HANDLE>(-4))) SetProcessDPIAware();
}

SystemDpi::SystemDpi(DWORD dpi) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_,
                        nullptr) != ERROR_SUCCESS) {
        // A null key tells the destructor that nothing was changed, so there is nothing to
        // restore.
        key_ = nullptr;
        return;
    }
    DWORD size = sizeof previous_;
    hadValue_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr,
                                 reinterpret_cast<BYTE*>(&previous_), &size) == ERROR_SUCCESS;
    set(dpi);
}

SystemDpi::~SystemDpi() {
    if (!key_) return;
    if (hadValue_) {
        set(previous_);
    } else {
        // The constructor read no earlier value, so writing previous_ would leave an entry behind.
        RegDeleteValueW(key_, L"LogPixels");
    }
    RegCloseKey(key_);
}

void SystemDpi::set(DWORD dpi) {
    RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                   sizeof dpi);
}

}  // namespace probe
