// menu_reader.dll: the probe loads it into clock.exe. Wine keeps menus and icons per process,
// so another program cannot read clock.exe's menu bar; this reads it from inside and hands it
// over through shared memory, with the window's icons and DPI, which Wine keeps per process too.
#include <windows.h>

#include "menu_share.h"

namespace {

UINT dpiOf(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpi) return getDpi(window);
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

DWORD WINAPI readMenu(void*) {
    const DWORD process = GetCurrentProcessId();
    const HANDLE mapping =
        OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, menushare::mappingName(process).c_str());
    const HANDLE done = OpenEventW(EVENT_MODIFY_STATE, FALSE, menushare::doneName(process).c_str());
    if (!mapping || !done) return 1;
    auto* shared = static_cast<menushare::Shared*>(
        MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(menushare::Shared)));
    if (shared) {
        const auto window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(shared->window));
        const HMENU bar = GetMenu(window);
        shared->count = bar ? GetMenuItemCount(bar) : -1;
        for (int i = 0; i < shared->count && i < 8; ++i) {
            menushare::Item& item = shared->items[i];
            GetMenuStringW(bar, static_cast<UINT>(i), item.caption, 64, MF_BYPOSITION);
            item.id = GetMenuItemID(bar, i);
            item.hasSubMenu = GetSubMenu(bar, i) != nullptr;
        }
        DWORD_PTR icon = 0;
        SendMessageTimeoutW(window, WM_GETICON, ICON_BIG, 0, SMTO_ABORTIFHUNG, 2000, &icon);
        shared->bigIcon = icon != 0;
        icon = 0;
        SendMessageTimeoutW(window, WM_GETICON, ICON_SMALL, 0, SMTO_ABORTIFHUNG, 2000, &icon);
        shared->smallIcon = icon != 0;
        shared->dpi = dpiOf(window);
        UnmapViewOfFile(shared);
    }
    SetEvent(done);
    CloseHandle(done);
    CloseHandle(mapping);
    return 0;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(module);
        // Not under the loader lock: user32 calls and sent messages wait on clock's own thread.
        if (const HANDLE thread = CreateThread(nullptr, 0, readMenu, nullptr, 0, nullptr)) {
            CloseHandle(thread);
        }
    }
    return TRUE;
}
