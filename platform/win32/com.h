#pragma once

// COM on the window thread, entered at its first use rather than at start-up: only the About
// window's picture (WIC) and an accessibility client need it, and most runs have neither, while
// COM and OLE Automation cost start-up time and memory for as long as the program runs.

#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

#include "platform/status.h"

namespace platform::win32 {

// COM's start and end on this thread, from ole32.dll, loaded at the first call. The backend's
// tests replace them, to refuse COM as a starved system does; nothing outside this process can.
struct ComCalls {
    HRESULT(WINAPI* initialize)(void* reserved, DWORD flags);
    void(WINAPI* uninitialize)();
};
ComCalls& comCalls();

class ComApartment {
  public:
    ComApartment() = default;
    ~ComApartment();  // leaves COM, if this entered it
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // COM usable on this thread from now on; the failure if it cannot be. Entered once.
    Status enter();

  private:
    bool usable_ = false;
    bool entered_ = false;  // ours to leave
};

}  // namespace platform::win32

// ole32.dll's and oleaut32.dll's own, by their names, looked up in System32 at the first call;
// where the DLL or the call is missing, E_NOTIMPL and null.
namespace platform::win32::ole32 {

HRESULT coCreateInstance(REFCLSID id, IUnknown* outer, DWORD context, REFIID iid, void** object);

}  // namespace platform::win32::ole32

namespace platform::win32::oleaut32 {

BSTR sysAllocStringLen(const OLECHAR* text, UINT length);

}  // namespace platform::win32::oleaut32
