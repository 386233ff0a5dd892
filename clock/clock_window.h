#pragma once

#include <optional>

#include "platform/definition.h"
#include "platform/window.h"
#include "timetext/moment.h"

namespace clockwindow {

// Fields of Form1 that live as long as its window.
struct Form1Fields {
    std::optional<timetext::Moment> lastTick;  // the reading of the latest tick
};

const platform::WindowDef& form1();

void onTick(platform::Window& form);
void onHiddenFieldChanged(platform::Window& form);
void onExitCommand(platform::Window& form);

// Ends the program at once with all its windows; never returns.
[[noreturn]] void endProgram();

}  // namespace clockwindow
