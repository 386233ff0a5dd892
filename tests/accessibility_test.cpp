// What a dialog tells a screen reader it shows.
#include "platform/accessibility.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "about/about_window.h"

namespace {

using namespace platform;

// Stands for a dialog no handler has touched yet: each caption is the definition's own text.
std::string captionIn(const ControlDef& control) {
    return std::string(control.text);
}

TEST(DialogDescription, TheAboutWindowTellsItsLabelsInTabOrderThenItsPicture) {
    EXPECT_EQ(
        dialogDescription(about::form2(), captionIn),
        "Программа часы создана Тальверином. Версия 1.1. Ноутбук, глобус и мобильный телефон");
}

TEST(DialogDescription, TellsTheCaptionsAsTheyAreNow) {
    // at throws for a name missing here, so the test also fails if a caption is asked for anything
    // but the two labels.
    const std::map<std::string_view, std::string> now{{"Label1", "Программа часы"},
                                                      {"Label2", "Версия 1.1"}};
    EXPECT_EQ(dialogDescription(about::form2(),
                                [&](const ControlDef& control) { return now.at(control.name); }),
              "Программа часы. Версия 1.1. Ноутбук, глобус и мобильный телефон");
}

// Hidden controls, empty captions, pictures without a description and a caption's own full stop.
constexpr std::array<ControlDef, 6> mixed{{
    {.name = "Picture", .kind = ControlKind::Image, .accessibleDescription = "A globe"},
    {.name = "Second", .kind = ControlKind::Label, .tabIndex = 1, .text = "Made here."},
    {.name = "Hidden", .kind = ControlKind::Label, .visible = false, .tabIndex = 0, .text = "x"},
    {.name = "Empty", .kind = ControlKind::Label, .tabIndex = 2, .text = ""},
    {.name = "Plain", .kind = ControlKind::Image},
    {.name = "First", .kind = ControlKind::Label, .tabIndex = 0, .text = "Clock"},
}};

TEST(DialogDescription, LeavesOutWhatIsNotShownAndWhatSaysNothing) {
    // First has tab index 0 and comes before Second with 1, though it stands last in the array;
    // the picture stands first there and is told last. "Made here." brings its own full stop, so
    // only a space follows it, and Empty leaves no stray separator.
    const WindowDef window{.name = "W", .caption = "W", .controls = mixed};
    EXPECT_EQ(dialogDescription(window, captionIn), "Clock. Made here. A globe");
    // With no controls at all the result is empty, without a lone full stop.
    EXPECT_EQ(dialogDescription(WindowDef{.name = "None", .caption = "None"}, captionIn), "");
}

}  // namespace
