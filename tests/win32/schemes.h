#pragma once

// The colour schemes the Windows tests run in (schemes/*.reg, which tests/kit.sh writes into
// the prefix), and what the About window must show in each, written out: its background is
// system colour 9, and its labels' text is the window-text colour where that reads on it at
// 4.5:1, else black or white, whichever reads better.
#include <windows.h>

#include <cstdlib>
#include <string_view>

namespace schemes {

struct Scheme {
    const char* name;
    COLORREF captionText;  // system colour 9: the About window's background
    COLORREF windowText;   // system colour 8
    COLORREF aboutText;    // the About labels' text
};

// Windows 10: black on black would be unreadable, so white. High Contrast Black: white on
// white, so black. High Contrast White: black on black, so white.
inline constexpr Scheme kSchemes[] = {
    {"windows10", RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255)},
    {"hcblack", RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0)},
    {"hcwhite", RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255)},
};

// The scheme the prefix was put in: CLOCK_COLOUR_SCHEME names it (the High Contrast run sets
// it), windows10 where it is not set; null for a name not in the table.
inline const Scheme* current() {
    const char* named = std::getenv("CLOCK_COLOUR_SCHEME");
    const std::string_view name = named && *named ? named : "windows10";
    for (const Scheme& scheme : kSchemes) {
        if (name == scheme.name) return &scheme;
    }
    return nullptr;
}

}  // namespace schemes
