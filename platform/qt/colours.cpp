// Window system colour numbers on Qt: each number takes the palette role that plays its part in
// the user's colour scheme. Qt has no title-bar roles, so the caption colours take the selection
// roles, which carry the same accent in most schemes.
#include "platform/qt/colours.h"

namespace platform::qt {

QColor systemColour(int index, const QPalette& palette) {
    using R = QPalette::ColorRole;
    struct Entry {
        QPalette::ColorGroup group;
        R role;
    };
    constexpr QPalette::ColorGroup active = QPalette::Active;
    constexpr QPalette::ColorGroup inactive = QPalette::Inactive;
    constexpr QPalette::ColorGroup disabled = QPalette::Disabled;
    static constexpr Entry table[] = {
        {active, R::Button},             // 0  COLOR_SCROLLBAR
        {active, R::Window},             // 1  COLOR_BACKGROUND (desktop)
        {active, R::Highlight},          // 2  COLOR_ACTIVECAPTION
        {inactive, R::Highlight},        // 3  COLOR_INACTIVECAPTION
        {active, R::Window},             // 4  COLOR_MENU
        {active, R::Base},               // 5  COLOR_WINDOW
        {active, R::Shadow},             // 6  COLOR_WINDOWFRAME
        {active, R::WindowText},         // 7  COLOR_MENUTEXT
        {active, R::Text},               // 8  COLOR_WINDOWTEXT
        {active, R::HighlightedText},    // 9  COLOR_CAPTIONTEXT
        {active, R::Window},             // 10 COLOR_ACTIVEBORDER
        {inactive, R::Window},           // 11 COLOR_INACTIVEBORDER
        {active, R::Dark},               // 12 COLOR_APPWORKSPACE
        {active, R::Highlight},          // 13 COLOR_HIGHLIGHT
        {active, R::HighlightedText},    // 14 COLOR_HIGHLIGHTTEXT
        {active, R::Button},             // 15 COLOR_BTNFACE
        {active, R::Dark},               // 16 COLOR_BTNSHADOW
        {disabled, R::Text},             // 17 COLOR_GRAYTEXT
        {active, R::ButtonText},         // 18 COLOR_BTNTEXT
        {inactive, R::HighlightedText},  // 19 COLOR_INACTIVECAPTIONTEXT
        {active, R::Light},              // 20 COLOR_BTNHIGHLIGHT
        {active, R::Shadow},             // 21 COLOR_3DDKSHADOW
        {active, R::Midlight},           // 22 COLOR_3DLIGHT
        {active, R::ToolTipText},        // 23 COLOR_INFOTEXT
        {active, R::ToolTipBase},        // 24 COLOR_INFOBK
        {active, R::Button},             // 25 (unused)
        {active, R::Link},               // 26 COLOR_HOTLIGHT
        {active, R::Highlight},          // 27 COLOR_GRADIENTACTIVECAPTION
        {inactive, R::Highlight},        // 28 COLOR_GRADIENTINACTIVECAPTION
        {active, R::Highlight},          // 29 COLOR_MENUHILIGHT
        {active, R::Window},             // 30 COLOR_MENUBAR
    };
    if (index < 0 || index >= static_cast<int>(std::size(table))) return palette.color(R::Window);
    return palette.color(table[index].group, table[index].role);
}

}  // namespace platform::qt
