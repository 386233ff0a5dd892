#include "platform/win32/dll_search.h"

#include <windows.h>

namespace platform::win32 {

void limitDllSearchToSystem() {
    // Looked up rather than imported: Windows 7 without KB2533623 lacks it, and an import would
    // keep the program from starting there at all.
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    // There the current folder at least leaves the search. The program's own folder stays first
    // and nothing takes it out: so every DLL of ours is loaded by its full System32 path
    // (systemDll), and nothing before this loaded one.
    SetDllDirectoryW(L"");
}

}  // namespace platform::win32
