#pragma once

// What assistive technology reports for a control: the name and description of its definition,
// answered through the control's own WM_GETOBJECT, for MSAA and UI Automation alike.

#include <windows.h>

#include "platform/definition.h"

namespace platform::win32 {

// Gives the control the accessible name and description of its definition, if it has any.
void describeControl(HWND control, const ControlDef& definition);

}  // namespace platform::win32
