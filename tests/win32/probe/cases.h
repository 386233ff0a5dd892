#pragma once

// The cases: each starts clock.exe and checks one thing it does, as a user meets it.
#include <windows.h>

#include <map>
#include <string>

#include "checks.h"
#include "held_clock.h"
#include "process.h"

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

// Cases of their own files.
void readerCase(const Setup& setup, Checks& checks);
void separatorCase(const Setup& setup, Checks& checks);

// Starts the clock with its clock held at second SS of a minute, waits for its window and for
// its first tick, which must show the held moment, and then lets its clock run. Returns its
// window, or null if it did not come.
HWND start(const std::wstring& exe, int second, Clock& clock, HeldClock& held, Checks& checks);
// Chooses About in the clock window and waits for the About window.
HWND openAbout(const Clock& clock, HWND form1, Checks& checks);
// Chooses Exit in the clock window's menu.
void exitThroughMenu(const Clock& clock, HWND form1, Checks& checks);

}  // namespace probe
