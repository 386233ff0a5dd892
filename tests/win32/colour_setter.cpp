// colour_setter.dll: the probe loads it into clock.exe to change the system colours there.
// Wine keeps them per process (Windows for the whole session), so a change made in another
// process never reaches clock.exe's GetSysColor. Each load sets them once and unloads itself,
// so that the next load runs again.
#include <windows.h>

#include "colour_share.h"

namespace {

HMODULE self = nullptr;

DWORD WINAPI setColours(void*) {
    const DWORD process = GetCurrentProcessId();
    const HANDLE mapping =
        OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, colourshare::mappingName(process).c_str());
    const HANDLE done =
        OpenEventW(EVENT_MODIFY_STATE, FALSE, colourshare::doneName(process).c_str());
    if (mapping && done) {
        if (auto* shared = static_cast<colourshare::Shared*>(
                MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(colourshare::Shared)))) {
            const int count = shared->count < 0 ? 0 : shared->count > 8 ? 8 : shared->count;
            shared->set = SetSysColors(count, shared->indices, shared->values);
            UnmapViewOfFile(shared);
        }
        SetEvent(done);
    }
    if (done) CloseHandle(done);
    if (mapping) CloseHandle(mapping);
    FreeLibraryAndExitThread(self, 0);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        self = module;
        DisableThreadLibraryCalls(module);
        // Not under the loader lock: SetSysColors sends messages to clock's own thread.
        if (const HANDLE thread = CreateThread(nullptr, 0, setColours, nullptr, 0, nullptr)) {
            CloseHandle(thread);
        }
    }
    return TRUE;
}
