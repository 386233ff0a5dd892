// The calls clock.exe makes into DLLs that are not among Windows' KnownDLLs. Imported, such a
// DLL, and what it imports in turn, is looked for in the program's own folder first, before the
// program runs at all (comctl32 too, which the manifest has come from the side-by-side store:
// its imports are searched for as any other's); so each is loaded at its first use, once the
// program has limited the DLL search to System32, and its calls looked up in it.
#pragma once

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <oleacc.h>

namespace platform::win32 {

// The DLL of that name in System32, loaded once and kept; null where it is missing.
HMODULE systemDll(const wchar_t* name);

// The call of that name in a DLL of System32, of that type; null if missing.
template <typename Call>
Call* systemCall(const wchar_t* dll, const char* name) {
    const HMODULE module = systemDll(dll);
    // Through a generic function pointer: GetProcAddress does not know the real type.
    return module
               ? reinterpret_cast<Call*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
               : nullptr;
}

}  // namespace platform::win32

// comctl32.dll's own, by their names: the one of version 6, which the manifest's side-by-side
// dependency names, as an import would. Where the DLL or the call is missing, FALSE and 0.
namespace platform::win32::comctl32 {

BOOL initCommonControlsEx(const INITCOMMONCONTROLSEX* controls);

}  // namespace platform::win32::comctl32

// oleacc.dll's own, by their names; where the DLL or the call is missing, E_NOTIMPL and 0.
namespace platform::win32::oleacc {

HRESULT createStdAccessibleObject(HWND hwnd, LONG object, REFIID iid, void** accessible);
LRESULT lresultFromObject(REFIID iid, WPARAM wParam, LPUNKNOWN object);

}  // namespace platform::win32::oleacc
