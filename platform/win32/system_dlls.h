// The calls clock.exe makes into DLLs that are not among Windows' KnownDLLs. Imported, such a
// DLL is looked for in the program's own folder first, before the program runs at all; so each
// is loaded from System32 alone, at its first use, and its calls looked up in it.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <oleacc.h>

namespace platform::win32 {

// The DLL of that name in System32, loaded once and kept; null where it is missing.
HMODULE systemDll(const wchar_t* name);

}  // namespace platform::win32

// oleacc.dll's own, by its names; where the DLL or the call is missing, E_NOTIMPL and 0.
namespace platform::win32::oleacc {

HRESULT createStdAccessibleObject(HWND hwnd, LONG object, REFIID iid, void** accessible);
LRESULT lresultFromObject(REFIID iid, WPARAM wParam, LPUNKNOWN object);

}  // namespace platform::win32::oleacc
