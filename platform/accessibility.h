#pragma once

// What assistive technology is told about a window beyond its controls' own names, decided once
// for every backend.

#include <functional>
#include <string>
#include <string_view>

#include "platform/definition.h"

namespace platform {

// The description of a window that only tells the user something (WindowRole::Dialog): what it
// shows, as a screen reader reads it out when the window opens. The captions of its shown
// labels in tab order, then its shown pictures' descriptions, each a sentence of its own.
// captionOf gives a label's caption as it is now, which a handler may have changed.
std::string dialogDescription(const WindowDef& definition,
                              const std::function<std::string(const ControlDef&)>& captionOf);

}  // namespace platform
