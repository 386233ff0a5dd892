// Form2, the About window, as data.
#include <array>

#include "about/about_window.h"

namespace about {

namespace {

using namespace platform;

constexpr Colour windowColour = SystemColour{9};  // COLOR_CAPTIONTEXT
constexpr int cyrillic = 204;

constexpr std::array<ControlDef, 3> controls{{
    {.name = kPicture,
     .kind = ControlKind::Image,
     .twips = {120, 360, 900, 1050},
     .picture = "aboutpicture",
     .accessibleDescription = "Ноутбук, глобус и мобильный телефон"},
    {.name = kVersionLabel,
     .kind = ControlKind::Label,
     .twips = {1200, 1080, 1335, 495},
     .tabIndex = 1,
     // The window's own text, as it has always read; the program's version (1.00) is the
     // project's and shows in the version record and the package, not here.
     .text = "Версия 1.1",
     .font = Font{.typeface = "Mistral", .points = 15.75, .weight = 400, .charset = cyrillic},
     .background = windowColour},
    {.name = kCreditLabel,
     .kind = ControlKind::Label,
     .twips = {1200, 120, 3015, 975},
     .tabIndex = 0,
     .text = "Программа часы создана Тальверином",
     .font = Font{.typeface = "Mistral", .points = 18, .weight = 400, .charset = cyrillic},
     .background = windowColour},
}};

constexpr std::array<Binding, 1> bindings{{
    {kCreditLabel, Event::Click, onCreditClicked},
}};

constexpr WindowDef definition{
    .name = kForm2,
    .caption = "About",
    .clientWidth = 4440,
    .clientHeight = 2310,
    .startPosition = StartPosition::WindowsDefault,
    // Nothing in it takes input: a screen reader reads out what it shows when it opens.
    .role = WindowRole::Dialog,
    .background = windowColour,
    .icon = "grid",
    .controls = controls,
    .bindings = bindings,
};

static_assert(bindingsAreValid(definition), "a binding names no control or event of Form2");

}  // namespace

const WindowDef& form2() {
    return definition;
}

}  // namespace about
