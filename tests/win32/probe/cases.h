#pragma once

// The cases: each starts clock.exe and checks one thing it does, as a user meets it.
#include <functional>
#include <map>
#include <string>

#include "checks.h"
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

// How a case starts clock.exe in a folder; false with the reason.
using Starter = std::function<bool(const std::wstring& exe, const std::wstring& folder,
                                   Clock& clock, std::string& why)>;
// As a user starts it.
bool userStart(const std::wstring& exe, const std::wstring& folder, Clock& clock, std::string& why);
// The self-ending case: started that way at second 07 of its held clock, then released (and
// looked at while it runs), it ends itself at second 15, in that second.
void selfEnd(const Setup& setup, Checks& checks, const Starter& starter,
             const std::function<void(const Clock&)>& whileRunning);
// The cases of clock.exe's timers and wall clock, with what an older Windows lacks refused.
void addTimerCases(std::map<std::wstring, Case>& cases);

}  // namespace probe
