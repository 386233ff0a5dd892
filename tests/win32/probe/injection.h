#pragma once

// Code of ours run inside clock.exe: a DLL loaded there, on a thread of its own.
#include <windows.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "checks.h"
#include "process.h"

namespace probe {

// Has clock.exe load a DLL, by name or path, as LoadLibraryW searches; true once the loading
// thread has run.
bool loadInto(const Clock& clock, const std::wstring& dll);

// Has clock.exe load a DLL that takes DATA from the shared memory of that name, works on it
// there and signals the event of that name; DATA then holds what it left. True once it did
// within the wait.
bool exchangeInside(const Clock& clock, const std::wstring& dll, const std::wstring& mappingName,
                    const std::wstring& doneName, void* data, std::size_t size, DWORD waitMs);

struct Menu {
    std::vector<std::wstring> captions;
    std::map<std::wstring, UINT> ids;
    bool bigIcon = false;
    bool smallIcon = false;
    UINT dpi = 0;
};

// The menu bar, icons and DPI of a window of clock.exe, read inside clock.exe by
// menu_reader.dll: Wine keeps them per process.
Menu menuOf(const Clock& clock, HWND window, const std::wstring& reader, Checks& checks);

}  // namespace probe
