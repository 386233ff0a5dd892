#pragma once

// The cases: each starts clock.exe and checks one thing it does, as a user meets it.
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

}  // namespace probe
