// Form1, the clock window, as data.
#include <array>

#include "about/about_window.h"
#include "clock/clock_window.h"

namespace clockwindow {

namespace {

using namespace platform;

// At 15 twips a pixel, tops of 120 and 600 put the date box 8 pixels down and the time box below
// it at 40.
constexpr std::array<ControlDef, 4> controls{{
    {.name = kTimeBox,
     .kind = ControlKind::TextBox,
     .twips = {120, 600, 1215, 375},
     .tabIndex = 0,
     .accessibleName = "Time"},
    {.name = kDateBox,
     .kind = ControlKind::TextBox,
     .twips = {120, 120, 1215, 375},
     .tabIndex = 1,
     .accessibleName = "Date"},
    {.name = kHiddenBox,
     .kind = ControlKind::TextBox,
     .twips = {1560, 240, 735, 375},
     .visible = false,
     .tabIndex = 2},
    {.name = kTimer, .kind = ControlKind::Timer, .intervalMs = 100},
}};

constexpr std::array<MenuItemDef, 2> menu{{
    {.name = kExitItem, .caption = "Exit"},
    {.name = kAboutItem, .caption = "About"},
}};

// A tick sets the hidden box's text, and the Change binding carries that on to the stop rule.
constexpr std::array<Binding, 4> bindings{{
    {kTimer, Event::Tick, onTick},
    {kHiddenBox, Event::Change, onHiddenFieldChanged},
    {kExitItem, Event::Click, onExitCommand},
    {kAboutItem, Event::Click, about::onAboutCommand},
}};

// Holds views of the arrays above, not copies, so they must live as long as it does. Each
// newFields call makes fresh fields with lastTick empty.
constexpr WindowDef definition{
    .name = kForm1,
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

// A misspelt name, or a Tick bound to a text box, stops the build here.
static_assert(bindingsAreValid(definition), "a binding names no control or event of Form1");

}  // namespace

const WindowDef& form1() {
    return definition;
}

}  // namespace clockwindow
