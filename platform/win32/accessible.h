#pragma once

// What assistive technology reports for a control or window: the name and description of its
// definition, a dialog's role and description, a label's click as its default action.
// - Answered through the window's own WM_GETOBJECT to MSAA; Windows' proxy passes it on to UI
//   Automation clients.
// - The objects handed out may outlive their window: once it is destroyed, every call answers
//   RPC_E_DISCONNECTED, as the system's own objects do.
// - COM is entered on the window thread at the first client's WM_GETOBJECT, which hands the
//   object over through COM.

#include <windows.h>

#include <functional>
#include <string>

#include "platform/definition.h"
#include "platform/win32/com.h"

namespace platform::win32 {

// Gives the control the accessible name and description of its definition, if it has any, and
// for a clickable one the default action "Click", which clicks it as the mouse does. A label is
// static text; a picture is a graphic, named by its description where it has no name.
void describeControl(HWND control, const ControlDef& definition, bool clickable, ComApartment& com);

// Makes a top-level window a dialog (ROLE_SYSTEM_DIALOG) whose description is what it shows;
// the function is called only while the window exists.
void describeDialog(HWND window, ComApartment& com, std::function<std::wstring()> description);

}  // namespace platform::win32
