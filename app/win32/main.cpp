// clock.exe: the clock on the Windows backend.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>

#include <cstdlib>
#include <memory>

#include "clock/clock_window.h"
#include "platform/win32/backend.h"
#include "platform/win32/system_dlls.h"

// A window program has no console: libstdc++'s own handler of an exception nothing caught
// writes its demangled type name to a standard error that no one sees, and brings in a whole
// demangler (some 60 KB of the exe) for it. The layer reports every error it can reach itself.
namespace __gnu_cxx {
void __verbose_terminate_handler() {  // NOLINT(bugprone-reserved-identifier): replaces libstdc++'s
    std::abort();
}
}  // namespace __gnu_cxx

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    platform::win32::comctl32::initCommonControlsEx(&controls);

    platform::win32::Win32Backend backend(instance);
    return platform::runProgram(backend, clockwindow::form1(),
                                [&backend] { return backend.runMessageLoop(); });
}
