/*
 * Enters and leaves COM for a thread and forwards calls to DLL functions found at run time.
 * ComApartment reaches COM's start and end through the replaceable table of comCalls, while the
 * ole32 and oleaut32 wrappers go straight to their looked-up function.
 */
#include "platform/win32/com.h"

#include "platform/win32/system_dlls.h"
#include "platform/win32/text.h"

namespace platform::win32 {

namespace {

HRESULT WINAPI coInitializeEx(void* reserved, DWORD flags) {
    // The lookup's result is kept for the process, a failed one too, so a missing call is not
    // searched for again.
    static const auto call =
        systemCall<HRESULT WINAPI(void*, DWORD)>(L"ole32.dll", "CoInitializeEx");
    return call ? call(reserved, flags) : E_NOTIMPL;
}

void WINAPI coUninitialize() {
    static const auto call = systemCall<void WINAPI()>(L"ole32.dll", "CoUninitialize");
    if (call) call();
}

}  // namespace

ComCalls& comCalls() {
    // One table, handed out by reference: a replaced entry also serves the destructor of an
    // apartment entered before.
    static ComCalls calls{coInitializeEx, coUninitialize};
    return calls;
}

ComApartment::~ComApartment() {
    if (entered_) comCalls().uninitialize();
}

Status ComApartment::enter() {
    // Only success is remembered; after a failure the next call tries again.
    if (usable_) return kOk;
    const HRESULT result =
        comCalls().initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // The thread is in the multithreaded apartment already: COM works there too, and is not ours.
    if (result == RPC_E_CHANGED_MODE) {
        // entered_ stays false, or the destructor would undo an initialization made elsewhere.
        usable_ = true;
        return kOk;
    }
    if (FAILED(result)) return statusOf(result);
    usable_ = true;
    entered_ = true;  // S_FALSE too: every success is left once
    return kOk;
}

}  // namespace platform::win32

namespace platform::win32::ole32 {

HRESULT coCreateInstance(REFCLSID id, IUnknown* outer, DWORD context, REFIID iid, void** object) {
    static const auto call = systemCall<HRESULT WINAPI(REFCLSID, IUnknown*, DWORD, REFIID, void**)>(
        L"ole32.dll", "CoCreateInstance");
    // Without the function, *object is left unwritten.
    return call ? call(id, outer, context, iid, object) : E_NOTIMPL;
}

}  // namespace platform::win32::ole32

namespace platform::win32::oleaut32 {

BSTR sysAllocStringLen(const OLECHAR* text, UINT length) {
    static const auto call =
        systemCall<BSTR WINAPI(const OLECHAR*, UINT)>(L"oleaut32.dll", "SysAllocStringLen");
    // length counts UTF-16 units, not bytes.
    return call ? call(text, length) : nullptr;
}

}  // namespace platform::win32::oleaut32
