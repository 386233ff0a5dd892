// clock.exe: the clock on the Windows backend.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>
#include <memory>

#include "clock/clock_window.h"
#include "platform/win32/dll_search.h"
#include "platform/win32/win32_backend.h"

namespace {

// COM for WIC, which decodes the About picture.
class ComApartment {
  public:
    ComApartment()
        : initialised_(SUCCEEDED(
              CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment() {
        if (initialised_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

  private:
    bool initialised_;
};

}  // namespace

// A window program has no console: libstdc++'s own handler of an exception nothing caught
// writes its demangled type name to a standard error that no one sees, and brings in a whole
// demangler (some 60 KB of the exe) for it. The layer reports every error it can reach itself.
namespace __gnu_cxx {
void __verbose_terminate_handler() {  // NOLINT(bugprone-reserved-identifier): replaces libstdc++'s
    std::abort();
}
}  // namespace __gnu_cxx

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    platform::win32::limitDllSearchToSystem();  // first: COM and the controls load DLLs
    const ComApartment com;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    platform::win32::Win32Backend backend(instance);
    platform::installBackend(&backend);
    std::unique_ptr<platform::Form> form;
    // A failure here has been reported and has posted the exit status; the loop picks it up.
    platform::showStartupWindow(clockwindow::form1(), form);
    const int status = backend.runMessageLoop();
    platform::installBackend(nullptr);
    return status;
}
