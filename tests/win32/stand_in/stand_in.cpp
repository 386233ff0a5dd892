// A stand-in for a system DLL, planted beside a program: a program that loads a DLL of its name
// from its own folder runs this DllMain, which leaves a mark beside the DLL, "NAME.dll.ran".
// Every export of it is this one stub, so that a program that imports the DLL still starts.
#include <windows.h>

extern "C" LONG_PTR standInCall() {
    return 0;
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t mark[MAX_PATH + 8];
    const DWORD length = GetModuleFileNameW(module, mark, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return TRUE;
    lstrcatW(mark, L".ran");
    const HANDLE file =
        CreateFileW(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return TRUE;
}
