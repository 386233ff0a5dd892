/*
 * Finds functions of system DLLs at run time and forwards calls to them. Each wrapper looks its
 * function up on its first call and keeps the pointer in a static, so later calls go straight
 * through. A failed lookup is kept as well: the wrapper then returns its fallback value for the
 * rest of the process.
 */
#include "platform/win32/system_dlls.h"

#include <string>

namespace platform::win32 {

HMODULE systemDll(const wchar_t* name) {
    if (const HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        return module;
    }
    // Windows 7 without KB2533623 refuses the flag: there by its full path, its own imports
    // looked for beside it rather than beside the program.
    if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // On success the length leaves out the terminating null; when the buffer is too small it is
    // the size needed, and the folder was not filled in.
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace platform::win32

namespace platform::win32::comctl32 {

BOOL initCommonControlsEx(const INITCOMMONCONTROLSEX* controls) {
    static const auto call = systemCall<BOOL WINAPI(const INITCOMMONCONTROLSEX*)>(
        L"comctl32.dll", "InitCommonControlsEx");
    return call ? call(controls) : FALSE;
}

}  // namespace platform::win32::comctl32

namespace platform::win32::oleacc {

HRESULT createStdAccessibleObject(HWND hwnd, LONG object, REFIID iid, void** accessible) {
    static const auto call = systemCall<HRESULT WINAPI(HWND, LONG, REFIID, void**)>(
        L"oleacc.dll", "CreateStdAccessibleObject");
    return call ? call(hwnd, object, iid, accessible) : E_NOTIMPL;
}

LRESULT lresultFromObject(REFIID iid, WPARAM wParam, LPUNKNOWN object) {
    static const auto call =
        systemCall<LRESULT WINAPI(REFIID, WPARAM, LPUNKNOWN)>(L"oleacc.dll", "LresultFromObject");
    return call ? call(iid, wParam, object) : 0;
}

}  // namespace platform::win32::oleacc
