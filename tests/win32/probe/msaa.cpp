#include "msaa.h"

// After windows.h, which it needs.
#include <oleacc.h>

#include "platform/win32/handles.h"

namespace probe {

Accessible accessibleOf(HWND control) {
    Accessible seen;
    platform::win32::ComPtr<IAccessible> object;
    // __uuidof: the import library's IID_IAccessible is oleacc.dll's exported data, which a
    // reference without dllimport gets the address of the import thunk for.
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(object.put()))) ||
        !object) {
        return seen;
    }
    seen.found = true;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (SUCCEEDED(object->get_accName(self, &text)) && text) seen.name = text;
    SysFreeString(text);
    text = nullptr;
    if (SUCCEEDED(object->get_accDescription(self, &text)) && text) seen.description = text;
    SysFreeString(text);
    VARIANT role{};
    if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) seen.role = role.lVal;
    VARIANT state{};
    if (SUCCEEDED(object->get_accState(self, &state)) && state.vt == VT_I4) seen.state = state.lVal;
    return seen;
}

}  // namespace probe
