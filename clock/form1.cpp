// Form1, the clock window, as data.
#include <array>

#include "about/about_window.h"
#include "clock/clock_window.h"

namespace clockwindow {

namespace {

using namespace platform;

constexpr std::array<ControlDef, 4> controls{{
    {.name = "Text1",
     .kind = ControlKind::TextBox,
     .twips = {120, 600, 1215, 375},
     .tabIndex = 0,
     .accessibleName = "Time"},
    {.name = "Text2",
     .kind = ControlKind::TextBox,
     .twips = {120, 120, 1215, 375},
     .tabIndex = 1,
     .accessibleName = "Date"},
    {.name = "Text3",
     .kind = ControlKind::TextBox,
     .twips = {1560, 240, 735, 375},
     .visible = false,
     .tabIndex = 2},
    {.name = "Timer1", .kind = ControlKind::Timer, .intervalMs = 100},
}};

constexpr std::array<MenuItemDef, 2> menu{{
    {.name = "Exit", .caption = "Exit"},
    {.name = "Prog", .caption = "About"},
}};

constexpr std::array<Binding, 4> bindings{{
    {"Timer1", Event::Tick, onTick},
    {"Text3", Event::Change, onHiddenFieldChanged},
    {"Exit", Event::Click, onExitCommand},
    {"Prog", Event::Click, about::onAboutCommand},
}};

constexpr WindowDef definition{
    .name = "Form1",
    .caption = "Form1",
    .clientWidth = 2700,
    .clientHeight = 1800,
    .startPosition = StartPosition::CenterScreen,
    .icon = "clockface",
    .controls = controls,
    .menu = menu,
    .bindings = bindings,
    .newFields = [] { return std::any(Form1Fields{}); },
};

static_assert(bindingsAreValid(definition), "a binding names no control or event of Form1");

}  // namespace

const WindowDef& form1() {
    return definition;
}

}  // namespace clockwindow
