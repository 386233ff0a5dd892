#pragma once

#include <optional>
#include <string_view>

#include "platform/definition.h"
#include "platform/window.h"
#include "timetext/moment.h"

namespace clockwindow {

// The names of Form1 and of what it holds, as its definition gives them.
inline constexpr std::string_view kForm1 = "Form1";
inline constexpr std::string_view kTimeBox = "Text1";    // hh:mm:ss
inline constexpr std::string_view kDateBox = "Text2";    // dd.mm.yy
inline constexpr std::string_view kHiddenBox = "Text3";  // hidden: the time the stop rule reads
inline constexpr std::string_view kTimer = "Timer1";
inline constexpr std::string_view kExitItem = "Exit";
inline constexpr std::string_view kAboutItem = "Prog";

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
