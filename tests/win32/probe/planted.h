#pragma once

// The stand-in DLLs that probe.sh plants beside clock.exe, for a case that starts a copy of it
// elsewhere: each leaves NAME.dll.ran beside itself when a process loads it.
#include <string>

namespace probe {

// Copies every DLL lying beside EXE into FOLDER, and removes the marks there; how many.
int plantStandIns(const std::wstring& exe, const std::wstring& folder);
// The stand-ins in FOLDER that were loaded, by their marks: "" if none.
std::wstring loadedStandIns(const std::wstring& folder);

}  // namespace probe
