#pragma once

// The cases: each starts clock.exe and checks one thing it does, as a user meets it.
#include <windows.h>

#include <map>
#include <string>

#include "checks.h"

namespace probe {

struct Setup {
    std::wstring exe;         // clock.exe
    std::wstring readerDll;   // menu_reader.dll, full path
    std::wstring pictureDir;  // where about.jpg and about@2x.jpg are
    std::wstring heldFile;  // FAKETIME_TIMESTAMP_FILE: the held clock's file, in the clock's folder
};

using Case = void (*)(const Setup&, Checks&);
// By the names the command line gives them.
const std::map<std::wstring, Case>& cases();

// For the cases kept in files of their own.
struct Clock;
class HeldClock;
// Starts the clock held at second SS until its window shows that moment; its window or null.
HWND start(const std::wstring& exe, int second, Clock& clock, HeldClock& held, Checks& checks);
HWND openAbout(const Clock& clock, HWND form1, Checks& checks);
void exitThroughMenu(const Clock& clock, HWND form1, Checks& checks);

}  // namespace probe
