/*
 * Runs a DLL inside clock.exe and passes a block of data there and back. exchangeInside creates
 * the named mapping and event and fills the mapping before loadInto starts the remote thread,
 * because the DLL looks for both by name. Once the event is signalled it copies the block back.
 * menuOf uses this with the menu reader and turns the result into a Menu.
 */
#include "injection.h"

#include <cstring>

#include "menu_share.h"

namespace probe {

bool loadInto(const Clock& clock, const std::wstring& dll) {
    // The closing null goes along, as LoadLibraryW in the other process reads up to it.
    const std::size_t bytes = (dll.size() + 1) * sizeof(wchar_t);
    void* text = VirtualAllocEx(clock.info.hProcess, nullptr, bytes, MEM_COMMIT | MEM_RESERVE,
                                PAGE_READWRITE);
    if (!text) return false;
    // kernel32 lies at the same address in every process, so LoadLibraryW does too.
    const auto loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
    bool ran = false;
    if (WriteProcessMemory(clock.info.hProcess, text, dll.c_str(), bytes, nullptr)) {
        if (const HANDLE thread = CreateRemoteThread(clock.info.hProcess, nullptr, 0, loadLibrary,
                                                     text, 0, nullptr)) {
            // This tells that the thread ended, not what LoadLibraryW returned; exchangeInside
            // learns from the event that the DLL did its work.
            ran = WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0;
            CloseHandle(thread);
        }
    }
    VirtualFreeEx(clock.info.hProcess, text, 0, MEM_RELEASE);
    return ran;
}

bool exchangeInside(const Clock& clock, const std::wstring& dll, const std::wstring& mappingName,
                    const std::wstring& doneName, void* data, std::size_t size, DWORD waitMs) {
    const HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                              static_cast<DWORD>(size), mappingName.c_str());
    const HANDLE done = CreateEventW(nullptr, TRUE, FALSE, doneName.c_str());
    void* shared = mapping ? MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size) : nullptr;
    bool exchanged = false;
    if (shared && done) {
        std::memcpy(shared, data, size);
        exchanged = loadInto(clock, dll) && WaitForSingleObject(done, waitMs) == WAIT_OBJECT_0;
        // Without the signal DATA stays as the caller gave it.
        if (exchanged) std::memcpy(data, shared, size);
    }
    if (shared) UnmapViewOfFile(shared);
    if (done) CloseHandle(done);
    if (mapping) CloseHandle(mapping);
    return exchanged;
}

Menu menuOf(const Clock& clock, HWND window, const std::wstring& reader, Checks& checks) {
    Menu menu;
    const DWORD process = clock.info.dwProcessId;
    menushare::Shared shared{};
    shared.window = reinterpret_cast<UINT_PTR>(window);
    const bool read = exchangeInside(clock, reader, menushare::mappingName(process),
                                     menushare::doneName(process), &shared, sizeof shared, 5000);
    checks.expect("menu read inside clock.exe", read, "menu_reader.dll loaded and done",
                  "error " + std::to_string(GetLastError()));
    if (read) {
        // The count was written in the other process, so the loop stops at 8 whatever it says.
        for (LONG i = 0; i < shared.count && i < 8; ++i) {
            const menushare::Item& item = shared.items[i];
            menu.captions.push_back(item.caption);
            // Top-level commands only.
            if (item.hasSubMenu) menu.captions.back() += L" (with a sub-menu)";
            // The key is the bare caption, without the sub-menu note; of two equal captions the
            // later id stays, while captions lists both.
            menu.ids[item.caption] = item.id;
        }
        menu.bigIcon = shared.bigIcon != FALSE;
        menu.smallIcon = shared.smallIcon != FALSE;
        menu.dpi = shared.dpi;
    }
    return menu;
}

}  // namespace probe
