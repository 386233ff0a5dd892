/*
 * Copies the DLLs beside an executable into another folder, and later tells by the marks there
 * which were loaded. plantStandIns must run before the process starts, since it clears old marks,
 * and loadedStandIns after the loading.
 */
#include "planted.h"

#include <windows.h>

#include <functional>

namespace probe {

namespace {

// Calls back with the name of each file in FOLDER that matches PATTERN ("*.dll").
void eachFile(const std::wstring& folder, const wchar_t* pattern,
              const std::function<void(const std::wstring&)>& found) {
    WIN32_FIND_DATAW data{};
    const HANDLE search = FindFirstFileW((folder + L"\\" + pattern).c_str(), &data);
    // A folder without a match ends here too, with no call made.
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        found(data.cFileName);
    } while (FindNextFileW(search, &data));
    FindClose(search);
}

std::wstring folderOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    // A bare "clock.exe" gives ".", the current folder.
    return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

}  // namespace

int plantStandIns(const std::wstring& exe, const std::wstring& folder) {
    eachFile(folder, L"*.ran", [&](const std::wstring& name) {  // of an earlier run
        DeleteFileW((folder + L"\\" + name).c_str());
    });
    int copied = 0;
    const std::wstring from = folderOf(exe);
    eachFile(from, L"*.dll", [&](const std::wstring& name) {
        // FALSE lets the copy replace a DLL of that name already there.
        copied += CopyFileW((from + L"\\" + name).c_str(), (folder + L"\\" + name).c_str(), FALSE);
    });
    return copied;
}

std::wstring loadedStandIns(const std::wstring& folder) {
    std::wstring names;
    eachFile(folder, L"*.ran", [&](const std::wstring& name) {
        // Cuts the four characters of ".ran": "a.dll.ran" is listed as "a.dll".
        names += (names.empty() ? L"" : L" ") + name.substr(0, name.size() - 4);
    });
    return names;
}

}  // namespace probe
